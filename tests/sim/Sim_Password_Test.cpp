/*
 * Exercises the simulator's password block: a configured password served by read 0x32, set and
 * delete writes after a length announcement, a fault that drops the write's answer, and the limits
 * Sim_Password_Problem puts on what can be stored. Reads and writes both carry the 64-byte block
 * between a two-byte header and a checksum, so each such frame is 67 bytes.
 */
#include "Sim_Fixture.h"

#include "sim/Quorel_Sim_Password.h"

namespace {

using Sim_Password_Test = Sim_Line_Fixture;

// The password write: announcement of 67, then 1D 38, 64 bytes, checksum.
QByteArray Password_Write(const QByteArray& password, const QByteArray& owner)
{
    QByteArray frame = Bytes({0x1D, 0x38});
    // The password is padded to 8 bytes with 0xFF, the owner follows directly, and the rest up to
    // 64 is 0xFF; a 4-character password with a 14-character owner leaves 42 filler bytes at the
    // end.
    QByteArray block = password + QByteArray(8 - password.size(), char(0xFF)) + owner;
    block.append(QByteArray(64 - block.size(), char(0xFF)));
    frame.append(block);
    frame.append(char(Sum8(frame, int(frame.size()))));
    return frame;
}

} // namespace

TEST_F(Sim_Password_Test, Holds_The_Password_It_Starts_With_And_Answers_The_Block)
{
    Sim_Ecu_Config config;
    config.Password = "pw";
    config.Password_Owner = "01.02.2024/Ann";
    Join(config);
    const QByteArray answer = Exchange(Read_Request(0x32), 67);
    ASSERT_EQ(answer.size(), 67);
    EXPECT_TRUE(Checksum_Ok(answer));
    const Sim_Password held = Sim_Read_Password(answer.mid(2, 64));
    EXPECT_EQ(held.Password, "pw");
    EXPECT_EQ(held.Owner, "01.02.2024/Ann");
}

TEST_F(Sim_Password_Test, Set_And_Delete_Are_Kept_And_Acknowledged)
{
    struct Case
    {
        QByteArray password, owner;
    };
    // The second case writes an all-0xFF block, which reads back as an empty password and owner.
    for (const Case& c : {Case{"new1", "02.03.2024/Bob"}, Case{"", ""}}) {
        // 0x43 announces the 67-byte length of the password write that follows.
        ASSERT_EQ(Exchange(Frame({0x1D, 0x23, 0x00, 0x43}), 3), Frame({0x1D, 0x23}));
        EXPECT_EQ(Exchange(Password_Write(c.password, c.owner), 8), Frame({0x1D, 0x38}));
        const Sim_Password held = Sim_Read_Password(ecu->Store().Password_Block);
        EXPECT_EQ(held.Password, QString::fromLatin1(c.password));
        EXPECT_EQ(held.Owner, QString::fromLatin1(c.owner));
        const QByteArray read = Exchange(Read_Request(0x32), 67);
        EXPECT_EQ(read.mid(2, 64), ecu->Store().Password_Block);
    }
}

TEST_F(Sim_Password_Test, Unanswered_Password_Writes_Are_Not_Kept)
{
    Set_Faults([](Sim_Faults& f) { f.Password_Write_Unanswered = true; });
    ASSERT_EQ(Exchange(Frame({0x1D, 0x23, 0x00, 0x43}), 3), Frame({0x1D, 0x23}));
    // Without an answer the read ends on the gap with no bytes, and the block keeps its empty
    // factory password.
    EXPECT_TRUE(Exchange(Password_Write("new1", "x"), 3).isEmpty());
    EXPECT_TRUE(Sim_Read_Password(ecu->Store().Password_Block).Password.isEmpty());
}

TEST(Sim_Password_Problem, Refuses_What_The_ECU_Cannot_Hold)
{
    struct Case
    {
        QString password, owner;
        bool ok;
    };
    // From the table: up to 8 password characters; 8 plus 56 owner bytes fill the 64, so 57 is
    // refused; characters outside Latin-1, the 0xFF filler byte, a NUL, and an owner without a
    // password are all refused.
    const Case cases[] = {
        {"", "", true},
        {"12345678", "01.02.2024/Ann", true},
        {"123456789", "", false},
        {"pw", QString(57, 'x'), false},
        {QString("p") + QChar(0x20AC), "", false},
        {QString("p") + QChar(0xFF), "", false},
        {"pw", QString("a") + QChar(0x00), false},
        {"", "01.02.2024/Ann", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sim_Password_Problem(c.password, c.owner).isEmpty(), c.ok)
            << c.password.toStdString() << " / " << c.owner.toStdString();
}
