#pragma once

#include "language/Quorel_Language_State.h"
#include "language/Quorel_Text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fresh language state over a program folder with an empty "Language"
// folder; Write puts a language file into it.
class Language_Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reset_Language_State();
        ASSERT_TRUE(program_.isValid());
        ASSERT_TRUE(QDir(program_.path()).mkdir(QStringLiteral("Language")));
        Set_Program_Folder(program_.path());
    }
    void TearDown() override { Reset_Language_State(); }

    QString Folder() const { return program_.path() + QStringLiteral("/Language"); }

    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(Folder() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    void Use(const QString& language)
    {
        Language().Language_Name = language;
    }

    QTemporaryDir program_;
};
