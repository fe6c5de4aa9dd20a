#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Takes small numbers off the front of a fuzz input; what is left is the
// file's bytes. An exhausted input gives zeros, so every input is usable.
class Fuzz_Input
{
public:
    Fuzz_Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte()
    {
        if (pos_ >= size_)
            return 0;
        return data_[pos_++];
    }
    int Word()
    {
        const int high = Byte();
        return high << 8 | Byte();
    }
    bool Flag() { return Byte() & 1; }
    bool Empty() const { return pos_ >= size_; }
    // Up to count bytes.
    QByteArray Take(std::size_t count)
    {
        const std::size_t n = count < size_ - pos_ ? count : size_ - pos_;
        QByteArray out(reinterpret_cast<const char*>(data_ + pos_), qsizetype(n));
        pos_ += n;
        return out;
    }
    QByteArray Rest() { return Take(size_ - pos_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A broken expectation is a finding: abort, so that the fuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                        \
    do {                                                                                             \
        if (!(condition))                                                                            \
            __builtin_trap();                                                                        \
    } while (0)
