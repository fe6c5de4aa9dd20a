#pragma once

// How one part calls out to another:
// - An event that any number of parts may follow (something changed, a
//   step finished) is a Qt signal; its sender knows no listener.
// - A question or a command that exactly one part answers (a file dialog,
//   the configuration's injector count, a window to open) is an
//   Owner_Slot below, or an Owner_Table entry when it goes by code. The
//   owner takes it with Own() once; a second owner is refused, and wiring
//   that must not fail says so with Must_Own().
// - No public std::function members: a function handed in at construction
//   or as an argument is fine, a member others assign is not.

#include <QtGlobal>

#include <functional>
#include <map>
#include <type_traits>
#include <utility>

// An entry point that exactly one module owns. A second owner is refused,
// so no module can silently take over another one's handler; Release()
// hands the entry back (a module that goes away before the program).
template <typename Signature> class Owner_Slot;

template <typename R, typename... A> class Owner_Slot<R(A...)>
{
public:
    using Function = std::function<R(A...)>;

    // False, and nothing changes, when the slot is owned already or fn is empty.
    [[nodiscard]] bool Own(Function fn)
    {
        if (fn_ || !fn)
            return false;
        fn_ = std::move(fn);
        return true;
    }
    void Release() { fn_ = nullptr; }
    bool Owned() const { return bool(fn_); }
    explicit operator bool() const { return Owned(); }
    // Only when owned.
    R operator()(A... args) const { return fn_(std::forward<A>(args)...); }
    // An entry point that may have no owner yet: runs it if there is one.
    bool Run(A... args) const
        requires std::is_void_v<R>
    {
        if (!fn_)
            return false;
        fn_(std::forward<A>(args)...);
        return true;
    }

private:
    Function fn_;
};

// Owners by code: instructions, conditions, requests, written blocks.
template <typename Key, typename Signature> class Owner_Table
{
public:
    using Function = std::function<Signature>;

    // False, and nothing changes, when the code has an owner already or fn is empty.
    [[nodiscard]] bool Own(Key key, Function fn)
    {
        if (!fn || owners_.count(key))
            return false;
        owners_.emplace(key, std::move(fn));
        return true;
    }
    void Release(Key key) { owners_.erase(key); }
    bool Owned(Key key) const { return owners_.count(key) != 0; }
    // nullptr when the code has no owner.
    const Function* Find(Key key) const
    {
        const auto it = owners_.find(key);
        return it == owners_.end() ? nullptr : &it->second;
    }

private:
    std::map<Key, Function> owners_;
};

// Wiring that must not fail: a refused owner is a programming error, found
// the first time the program (or any test of it) is put together.
inline void Must_Own(bool owned, const char* what)
{
    if (!owned)
        qFatal("Second owner refused: %s", what);
}
