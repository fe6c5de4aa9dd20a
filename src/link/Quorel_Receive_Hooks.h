#pragma once

#include <array>
#include <functional>

// The hooks that run after every receive event, whether the answer was
// accepted or not, in this fixed order, each only while its window or mode
// is active. An inactive hook is not called at all.
enum class Receive_Hook
{
    Oscilloscope,
    Auto_Calibration,
    RPM_Assistants,
    Injection_Detection,
    Count
};

class Receive_Hooks
{
public:
    // False, and nothing changes, when the place has a hook already.
    [[nodiscard]] bool Register(Receive_Hook place, std::function<void()> hook);
    void Unregister(Receive_Hook place);
    // The owner switches its hook on while its window or mode is active.
    void Set_Active(Receive_Hook place, bool active);
    bool Active(Receive_Hook place) const { return entries_[Index(place)].Active; }

    void Run() const;

private:
    struct Entry
    {
        std::function<void()> Hook;
        bool Active = false;
    };
    static size_t Index(Receive_Hook place) { return size_t(place); }

    std::array<Entry, size_t(Receive_Hook::Count)> entries_{};
};
