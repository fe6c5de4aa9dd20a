// TForm_Loader: the launcher's splash window.

#pragma once

#include "core/Quorel_Owner.h"
#include "core/Quorel_Timer.h"
#include "launcher/Quorel_Launcher.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The launcher's splash window: the picture with the slogan, the update
// list applied before the start, the OpenGL test for the program that
// needs it, the start and the countdown to its own close.
class TForm_Loader : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Client_Width = 465;
    static constexpr int Client_Height = 273;

    // executable_folder: where the programs' executables are; empty for the
    // program folder (an installed launcher starts them from its own folder).
    TForm_Loader(Quorel_Clock& clock, const QString& program_folder, const QString& argument_1,
                 const QString& argument_2, QWidget* parent = nullptr, const QString& executable_folder = QString());
    ~TForm_Loader() override;

    // Starts the executable detached in the program folder; tests replace it.
    Owner_Slot<bool(const QString& executable, const QString& folder)> Start_Program;
    // The OpenGL test on the splash window's screen; tests replace it.
    Owner_Slot<bool()> OpenGL_Test;

    // What the window does each time it becomes active.
    void FormActivate();
    void Launch_Program(const QString& name);
    void Show_No_OpenGL();

    const Launcher_Selection& Selection() const { return selection_; }
    const Launcher_Settings& Settings() const { return settings_; }
    bool Started() const { return started_; }
    // The program the countdown started, empty until then.
    QString Started_Program() const { return started_program_; }

    Quorel_Timer Timer_PreStart;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormCreate(const QString& argument_1, const QString& argument_2);
    void Build();
    void Set_Picture(const QImage& picture);
    void Show_Countdown(int seconds);
    void Timer_PreStartTimer();
    QString Text_Of(const QString& key) const;

    QString program_folder_;
    QString executable_folder_;
    QString language_folder_;
    Launcher_Selection selection_;
    Launcher_Settings settings_;
    Launcher_Countdown countdown_;
    bool started_ = false;
    QString started_program_;
    QString loaded_text_;
    QString seconds_text_;

    QLabel* Image_Logo = nullptr;
    QLabel* Label_PreStart = nullptr;
    QLabel* Label_Loader_Msg = nullptr;
    QLabel* Label_Loader_Close = nullptr;
    QWidget* Panel_No_OpenGL = nullptr;
    QLabel* Label_NoOpenGL = nullptr;
    QPushButton* Button_QuorelGAS = nullptr;
    QPushButton* Button_Nodrafin = nullptr;
    QPushButton* Button_Close = nullptr;
};

// The built-in splash picture, for a program without its own.
QImage Default_Splash_Picture();
