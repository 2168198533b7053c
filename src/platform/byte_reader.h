#pragma once
// The one reader of outside bytes: files, archive members and console data. A view, a position
// and a sticky failure flag. Every read that would pass the end of the view fails, gives 0 (or
// nothing), does not move, and sets the flag for good; the caller checks ok() once after a run of
// reads. Reads inside the view still give their bytes after a failure.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace plat {

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const uint8_t> data, std::size_t pos = 0) : data_(data) {
        seek(pos);
    }
    ByteReader(const void* data, std::size_t size)
        : ByteReader(std::span<const uint8_t>(static_cast<const uint8_t*>(data), size)) {}

    bool ok() const { return ok_; }
    // Marks the read as failed (a value that the caller found out of range).
    void fail() { ok_ = false; }
    std::size_t pos() const { return pos_; }
    std::size_t size() const { return data_.size(); }
    std::size_t remaining() const { return data_.size() - pos_; }
    bool at_end() const { return pos_ >= data_.size(); }
    std::span<const uint8_t> data() const { return data_; }

    // Moves to an absolute position; a position past the end fails and moves to the end.
    bool seek(std::size_t pos) {
        if (pos > data_.size()) {
            ok_ = false;
            pos_ = data_.size();
            return false;
        }
        pos_ = pos;
        return true;
    }
    bool skip(std::size_t n) {
        if (n > remaining()) {
            ok_ = false;
            pos_ = data_.size();
            return false;
        }
        pos_ += n;
        return true;
    }

    uint8_t u8() {
        if (!have(1)) return 0;
        return data_[pos_++];
    }
    int8_t s8() { return static_cast<int8_t>(u8()); }
    uint16_t le16() {
        if (!have(2)) return 0;
        uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    uint32_t le32() {
        if (!have(4)) return 0;
        uint32_t v = static_cast<uint32_t>(data_[pos_]) |
                     (static_cast<uint32_t>(data_[pos_ + 1]) << 8) |
                     (static_cast<uint32_t>(data_[pos_ + 2]) << 16) |
                     (static_cast<uint32_t>(data_[pos_ + 3]) << 24);
        pos_ += 4;
        return v;
    }
    uint16_t be16() {
        if (!have(2)) return 0;
        uint16_t v = static_cast<uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
        pos_ += 2;
        return v;
    }
    uint32_t be32() {
        if (!have(4)) return 0;
        uint32_t v = (static_cast<uint32_t>(data_[pos_]) << 24) |
                     (static_cast<uint32_t>(data_[pos_ + 1]) << 16) |
                     (static_cast<uint32_t>(data_[pos_ + 2]) << 8) |
                     static_cast<uint32_t>(data_[pos_ + 3]);
        pos_ += 4;
        return v;
    }
    int16_t sle16() { return static_cast<int16_t>(le16()); }
    int32_t sle32() { return static_cast<int32_t>(le32()); }
    int16_t sbe16() { return static_cast<int16_t>(be16()); }
    int32_t sbe32() { return static_cast<int32_t>(be32()); }

    // The next n bytes as a view (empty and failed when fewer remain).
    std::span<const uint8_t> bytes(std::size_t n) {
        if (!have(n)) return {};
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    // Copies the next n bytes to out (zero-filled when fewer remain).
    bool copy(void* out, std::size_t n) {
        auto s = bytes(n);
        if (s.size() != n) {
            std::memset(out, 0, n);
            return false;
        }
        if (n) std::memcpy(out, s.data(), n);
        return true;
    }
    // A name stored in a field of n bytes, ending at its first zero byte or at the field's end;
    // the whole field is consumed.
    std::string name(std::size_t n) {
        auto s = bytes(n);
        std::size_t len = 0;
        while (len < s.size() && s[len] != 0) ++len;
        return std::string(reinterpret_cast<const char*>(s.data()), len);
    }

private:
    bool have(std::size_t n) {
        if (n > remaining()) {
            ok_ = false;
            return false;
        }
        return true;
    }

    std::span<const uint8_t> data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace plat
