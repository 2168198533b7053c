#pragma once
// The writer beside ByteReader, with the same words: u8, le16, be32, byte runs, names in fields of
// n bytes, a position and a sticky failure flag. It writes into a growable buffer, which every
// write extends as needed, or into a fixed span. A write that does not fit the fixed span writes
// nothing, does not move and sets the flag for good; the caller checks ok() once after a run of
// writes. Writes that fit still land after a failure.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace plat {

class ByteWriter {
public:
    // Writes at the end of grow (then wherever seek puts it), extending grow as needed.
    explicit ByteWriter(std::vector<uint8_t>& grow) : grow_(&grow), pos_(grow.size()) {}
    explicit ByteWriter(std::span<uint8_t> fixed, std::size_t pos = 0) : fixed_(fixed) {
        seek(pos);
    }
    ByteWriter(void* data, std::size_t size)
        : ByteWriter(std::span<uint8_t>(static_cast<uint8_t*>(data), size)) {}
    ByteWriter(const ByteWriter&) = delete;
    ByteWriter& operator=(const ByteWriter&) = delete;

    bool ok() const { return ok_; }
    void fail() { ok_ = false; }
    std::size_t pos() const { return pos_; }
    // The bytes held so far (growable) or the span's length (fixed).
    std::size_t size() const { return grow_ ? grow_->size() : fixed_.size(); }
    std::span<uint8_t> data() const {
        return grow_ ? std::span<uint8_t>(grow_->data(), grow_->size()) : fixed_;
    }

    // Moves to an absolute position. A growable buffer is zero-filled up to a position past its
    // end; in a fixed span such a position fails and moves to the end.
    bool seek(std::size_t pos) {
        if (grow_) {
            if (pos > grow_->size()) grow_->resize(pos, 0);
        } else if (pos > fixed_.size()) {
            ok_ = false;
            pos_ = fixed_.size();
            return false;
        }
        pos_ = pos;
        return true;
    }

    ByteWriter& u8(uint8_t v) { return put(&v, 1); }
    ByteWriter& s8(int8_t v) { return u8(static_cast<uint8_t>(v)); }
    ByteWriter& le16(uint16_t v) {
        const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        return put(b, 2);
    }
    ByteWriter& le32(uint32_t v) {
        const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                              static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
        return put(b, 4);
    }
    ByteWriter& be16(uint16_t v) {
        const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
        return put(b, 2);
    }
    ByteWriter& be32(uint32_t v) {
        const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
        return put(b, 4);
    }
    ByteWriter& sle16(int16_t v) { return le16(static_cast<uint16_t>(v)); }
    ByteWriter& sle32(int32_t v) { return le32(static_cast<uint32_t>(v)); }
    ByteWriter& sbe16(int16_t v) { return be16(static_cast<uint16_t>(v)); }
    ByteWriter& sbe32(int32_t v) { return be32(static_cast<uint32_t>(v)); }

    ByteWriter& bytes(std::span<const uint8_t> run) { return put(run.data(), run.size()); }
    // The characters of s, without a terminator.
    ByteWriter& text(std::string_view s) { return put(s.data(), s.size()); }
    ByteWriter& fill(std::size_t n, uint8_t v) {
        if (!room(n)) return *this;
        if (n) std::memset(at(), v, n);
        pos_ += n;
        return *this;
    }
    ByteWriter& zeros(std::size_t n) { return fill(n, 0); }
    // Zeros up to the next multiple of n.
    ByteWriter& align(std::size_t n) { return n > 1 && pos_ % n ? zeros(n - pos_ % n) : *this; }
    // A name in a field of n bytes, zero-padded; a name of exactly n characters has no terminator,
    // as ByteReader::name reads it. A longer name, or one holding a zero byte, would not read back
    // the same: it fails and writes nothing.
    ByteWriter& name(std::string_view s, std::size_t n) {
        if (s.size() > n || s.find('\0') != std::string_view::npos) {
            ok_ = false;
            return *this;
        }
        if (!room(n)) return *this;
        if (!s.empty()) std::memcpy(at(), s.data(), s.size());
        if (n > s.size()) std::memset(at() + s.size(), 0, n - s.size());
        pos_ += n;
        return *this;
    }

private:
    // Makes room for n bytes at the position; false (and failed) when they do not fit.
    bool room(std::size_t n) {
        if (grow_) {
            if (grow_->size() - pos_ < n) grow_->resize(pos_ + n);
            return true;
        }
        if (n > fixed_.size() - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }
    uint8_t* at() { return (grow_ ? grow_->data() : fixed_.data()) + pos_; }
    ByteWriter& put(const void* src, std::size_t n) {
        if (!room(n)) return *this;
        if (n) std::memcpy(at(), src, n);
        pos_ += n;
        return *this;
    }

    std::vector<uint8_t>* grow_ = nullptr;
    std::span<uint8_t> fixed_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace plat
