// The prompts of a stopped run in a language file's words: a number the
// program puts in goes into the translated text as well.

#include "autocal/Quorel_AutoCLB.h"

#include "Language_Fixture.h"

using AutoCLB_Prompt_Text = Language_Fixture;

TEST_F(AutoCLB_Prompt_Text, Wait_Limit_Gets_Its_Seconds_In_Every_Language)
{
    using Reason = Auto_Calibration::Stop_Reason;
    const QString seconds = QString::number(Auto_Calibration::Wait_Limit_Ms / 1000);
    EXPECT_EQ(Auto_Calibration::Reason_Text(Reason::Wait_Limit),
              QStringLiteral("Autocalibration failed. The ECU did not take the map within ") + seconds + " s.");

    Write(QStringLiteral("Deutsch.lng"), "Deutsch\r\n"
                                         "ACB_Prompt_Failed Fehlgeschlagen.\r\n"
                                         "ACB_Prompt_Wait_Limit Nicht in %1 s \xFC" "bernommen.\r\n");
    Use(QStringLiteral("Deutsch"));
    EXPECT_EQ(Auto_Calibration::Reason_Text(Reason::Wait_Limit),
              QStringLiteral(u"Fehlgeschlagen. Nicht in ") + seconds + QStringLiteral(u" s übernommen."));
}
