#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Step_Wizard;
class Texts_Listener;
struct Live_Data_Record;

// The step-by-step wizard window (TForm_SBS): eight pages shown one at a
// time. It keeps no data: every field mirrors a control of the
// Configuration page, a change is written into that control and handled by
// the control's own reaction, and the result is copied back.
class TForm_SBS : public QDialog
{
    Q_OBJECT
public:
    // controls: the window that holds the Configuration page and the
    // connection status panel (looked up by name).
    TForm_SBS(Step_Wizard& wizard, const Live_Data_Record& live, QWidget* controls, QWidget* parent = nullptr);
    ~TForm_SBS() override;

    void Apply_Texts();
    // Every mirror takes its Configuration page value.
    void Wizard_Load_Fields();
    // The live decode: the current RPM on the RPM page.
    void Show_RPM();

    // What the window asks of the program.
    std::function<void()> Open_Scaler;                 // the Configuration page's scaler button
    std::function<void(bool down)> Inject_Detect;      // the detection dialog, over this window

    // The detection dialog closed: its button comes up.
    void Inject_Detect_Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    struct Mirror;
    void Build();
    QGroupBox* Page(int step, const char* name, int width, int height);
    QLabel* Label(QWidget* parent, const char* name, int x, int y, int w, int h = 20);
    QLineEdit* Edit(QWidget* parent, const char* name, int x, int y, int w);
    void Refresh();
    void Refresh_Status();
    void Copy_Back();
    void Car_Num_Edited();
    QWidget* Control(const char* name) const;
    bool Page_Enabled(const QWidget* control) const;
    bool Edit_Key(QLineEdit* edit, int key);
    bool Window_Key(int key);
    void Focus_Field(QWidget* field);

    Step_Wizard& wizard_;
    const Live_Data_Record& live_;
    QWidget* controls_;
    QWidget* Panel_SBS = nullptr;
    std::vector<QGroupBox*> pages_;
    QLabel* Panel_SBS_ConnectStatus = nullptr;
    QLabel* Panel_SBS_EngineStatus = nullptr;
    QLabel* Label_SBS_Car_File = nullptr;
    QLabel* Label_SBS_Car_Injectors = nullptr;
    QLabel* Label_SBS_Car_Date_Current = nullptr;
    QLabel* Label_SBS_Car_Date_Save = nullptr;
    QLabel* Label_SBS_RPM_Current = nullptr;
    QLabel* Label_SBS_About_Technic = nullptr;
    QLineEdit* Edit_SBS_Car_Num = nullptr;
    QPlainTextEdit* Memo_SBS_Comments = nullptr;
    QPushButton* Button_SBS_Back = nullptr;
    QPushButton* Button_SBS_Next = nullptr;
    QPushButton* Button_SBS_Cancel = nullptr;
    QPushButton* Button_SBS_Start_ACB = nullptr;
    QPushButton* Button_SBS_Inject_Detect = nullptr;
    std::vector<QLineEdit*> car_fields_, owner_fields_;
    std::vector<QWidget*> car_dependent_;
    std::vector<std::unique_ptr<Mirror>> mirrors_;
    bool copying_ = false;
    std::unique_ptr<Texts_Listener> texts_listener_;
};

// Opens the wizard when dialog is that window; a plain shell stays shut.
void Open_Step_Wizard(QDialog* dialog);
