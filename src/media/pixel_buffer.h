#pragma once
// The pixels of a picture: owned (freed with the picture, handed over when it is moved) or
// borrowed from memory the picture does not own, such as a locked surface. Reads like the
// pointer it holds, so rows are reached as pixels + offset and single pixels as pixels[i].
#include <cstddef>
#include <memory>
#include <new>

template <typename Pixel>
class PixelBuffer {
public:
    PixelBuffer() = default;
    PixelBuffer(std::nullptr_t) {}
    PixelBuffer& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    // count new pixels, left uninitialised; false (and none held) when they cannot be had.
    bool allocate(std::size_t count) {
        reset();
        if (count == 0) return false;
        owned_.reset(new (std::nothrow) Pixel[count]);
        return owned_ != nullptr;
    }
    // Shows memory owned elsewhere until reset; it is never freed here.
    void borrow(Pixel* memory) {
        reset();
        borrowed_ = memory;
    }
    void reset() {
        owned_.reset();
        borrowed_ = nullptr;
    }

    Pixel* get() const { return owned_ ? owned_.get() : borrowed_; }
    operator Pixel*() const { return get(); }

private:
    std::unique_ptr<Pixel[]> owned_;
    Pixel* borrowed_ = nullptr;
};
