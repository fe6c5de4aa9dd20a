#pragma once

#include "core/Quorel_Owner.h"

#include <gtest/gtest.h>

// A test stands in for the module that owns an entry point.
template <typename Signature, typename Function> void Replace_Owner(Owner_Slot<Signature>& slot, Function fn)
{
    slot.Release();
    ASSERT_TRUE(slot.Own(std::move(fn)));
}
