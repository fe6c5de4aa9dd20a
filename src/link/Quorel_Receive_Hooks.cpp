/*
 * Holds at most one hook for each Receive_Hook place in a fixed array indexed by the enum value.
 * Run calls, in enum order, only the hooks whose place is switched active, and an empty hook is
 * never called.
 */
#include "link/Quorel_Receive_Hooks.h"

bool Receive_Hooks::Register(Receive_Hook place, std::function<void()> hook)
{
    Entry& entry = entries_[Index(place)];
    if (entry.Hook || !hook)
        return false;
    entry.Hook = std::move(hook);
    return true;
}

// Resetting the entry also clears its Active flag, so a hook registered later starts out inactive.
void Receive_Hooks::Unregister(Receive_Hook place) { entries_[Index(place)] = Entry{}; }

void Receive_Hooks::Set_Active(Receive_Hook place, bool active) { entries_[Index(place)].Active = active; }

void Receive_Hooks::Run() const
{
    for (const Entry& entry : entries_)
        if (entry.Active && entry.Hook)
            entry.Hook();
}
