#pragma once
// Owners for what COM hands out: an interface pointer released once, and a
// block of task memory (item lists, texts the shell allocates) freed once.

#include <objbase.h>

#include <utility>

namespace win {

template <typename T>
class com_ptr {
public:
    com_ptr() noexcept = default;
    ~com_ptr() { reset(); }
    com_ptr(const com_ptr&) = delete;
    com_ptr& operator=(const com_ptr&) = delete;
    com_ptr(com_ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    com_ptr& operator=(com_ptr&& other) noexcept {
        if (this != &other) {
            reset();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    void reset() noexcept {
        if (T* old = std::exchange(p_, nullptr)) old->Release();
    }
    // For the out-parameter of a creating call, cast as COM wants it.
    void** put_void() noexcept {
        reset();
        return reinterpret_cast<void**>(&p_);
    }
    T** put() noexcept {
        reset();
        return &p_;
    }

private:
    T* p_ = nullptr;
};

template <typename T>
class unique_cotaskmem {
public:
    unique_cotaskmem() noexcept = default;
    ~unique_cotaskmem() { ::CoTaskMemFree(p_); }
    unique_cotaskmem(const unique_cotaskmem&) = delete;
    unique_cotaskmem& operator=(const unique_cotaskmem&) = delete;

    T get() const noexcept { return p_; }
    T* put() noexcept {
        ::CoTaskMemFree(p_);
        p_ = nullptr;
        return &p_;
    }

private:
    T p_ = nullptr;
};

}  // namespace win
