#pragma once

#include "core/Quorel_Clock.h"
#include "link/Quorel_Message.h"

#include <QLocale>

#include <gtest/gtest.h>

// The message window's model on the virtual clock, in the C locale.
struct Message_Test : ::testing::Test
{
    Virtual_Clock clock;
    Message_Window model{clock};
    QLocale saved_locale;

    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(saved_locale); }
};
