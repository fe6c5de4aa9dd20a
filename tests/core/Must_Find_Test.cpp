#include "core/Quorel_Must_Find.h"

#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

// One part reaches another part's control by its object name: found at any
// depth, and a name that finds nothing stops the program where it is wired.

namespace {

struct Named_Tree
{
    QObject root;
    QObject* edit = nullptr;

    Named_Tree()
    {
        auto* group = new QObject(&root);
        group->setObjectName(QStringLiteral("GroupBox_CFG_RPM"));
        edit = new QObject(group);
        edit->setObjectName(QStringLiteral("Edit_CFG_RPM_Sensitivity"));
    }
};

} // namespace

TEST(Must_Find, Finds_A_Named_Control_Below_Its_Group)
{
    Named_Tree tree;
    EXPECT_EQ(Must_Find<QObject>(&tree.root, "Edit_CFG_RPM_Sensitivity"), tree.edit);
    EXPECT_EQ(Must_Find<QObject>(&tree.root, QStringLiteral("Edit_CFG_RPM_Sensitivity")), tree.edit);
}

TEST(Must_Find_DeathTest, A_Name_That_Finds_Nothing_Stops_The_Program)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Named_Tree tree;
    // A misspelt name, a control of another type and no page at all.
    EXPECT_DEATH(Must_Find<QObject>(&tree.root, "Edit_CFG_RPM_Sensitiv"), "Control not found: Edit_CFG_RPM_Sensitiv");
    EXPECT_DEATH(Must_Find<QTimer>(&tree.root, "Edit_CFG_RPM_Sensitivity"),
                 "Control not found: Edit_CFG_RPM_Sensitivity");
    EXPECT_DEATH(Must_Find<QObject>(nullptr, "Edit_CFG_RPM_Sensitivity"), "Control not found");
}
