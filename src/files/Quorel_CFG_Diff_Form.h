// TForm_CFG_Diff: the report of a car file that differs from the ECU.

#pragma once

#include "files/Quorel_CFG_Diff.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class Texts_Listener;

// The difference report after connecting: each parameter in which the car's
// file and the ECU differ, with both values. Nothing is written until the
// user keeps the ECU's values (they go into the file) or writes the file's
// values to the ECU; Close leaves both as they are.
class TForm_CFG_Diff : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_CFG_Diff(QWidget* parent = nullptr);
    ~TForm_CFG_Diff() override;

    // Fills the list and shows the report, not modally.
    void Show_Differences(const QString& file_path, const std::vector<CFG_Difference>& differences);
    void Apply_Texts();

Q_SIGNALS:
    // "Keep": the ECU's values go into the file.
    void Keep_ECU_Values_Chosen();
    // "Write": the file's values go to the ECU.
    void Write_File_Values_Chosen();

private:
    QLabel* Label_CFG_Diff_File;
    QTableWidget* ListView_CFG_Diff;
    QPushButton* Button_CFG_Diff_Keep;
    QPushButton* Button_CFG_Diff_Write;
    QPushButton* Button_CFG_Diff_Close;
    QString file_path_;
    std::unique_ptr<Texts_Listener> texts_listener_;
};
