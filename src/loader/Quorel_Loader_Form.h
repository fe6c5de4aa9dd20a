// TForm_Loader (class TForm_Boot_Loader): the firmware loader window.

#pragma once

#include "core/Quorel_Owner.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class Link_Quality;
class Loader_Session;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class Texts_Listener;

// The loader window (object name "TForm_Loader"): the boot loader's
// connection and version, the chosen firmware file with its name, date and
// version, the progress of the upload, the ignition prompts, and Browse,
// Load and Exit. It shows what the session holds and hands it the clicks.
// While it is open everything in the main window is disabled; the windows
// the main window owns (this one among them) stay usable.
class TForm_Boot_Loader : public QDialog
{
    Q_OBJECT
public:
    TForm_Boot_Loader(Loader_Session& session, Link_Quality& quality, const QString& program_folder,
                      QWidget* main_window);
    ~TForm_Boot_Loader() override;

    // The file dialog; empty when cancelled. Tests replace it.
    Owner_Slot<QString(QWidget* over, const QString& folder)> Choose_File;
    // An information box with one OK button, centred on the window. Tests replace it.
    Owner_Slot<void(QWidget* over, const QString& text)> Inform;
    // Shows the window centred on the main window; loader mode begins.
    void Open_Centred();
    void Apply_Texts();
    // False while the loader has the main window's controls disabled.
    bool Main_Window_Enabled() const;

    QPushButton* Button_Loader_Browse = nullptr;
    QPushButton* Button_Loader_Load = nullptr;
    QPushButton* Button_Loader_Exit = nullptr;
    QLabel* Panel_Connect_Loader = nullptr;
    QProgressBar* Gauge_Loader_Transmit = nullptr;
    QLabel* Label_Loader_Prompt = nullptr;
    QLineEdit* Edit_Loader_File = nullptr;
    QGroupBox* GroupBox_Loader = nullptr;
    QLineEdit* Edit_Loader_File_Name = nullptr;
    QLineEdit* Edit_Loader_File_Data = nullptr;
    QLineEdit* Edit_Loader_File_Ver = nullptr;
    QCheckBox* CheckBox_Loader_Check_Version = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void Refresh();
    void Browse_Click();
    void Closed();
    void Enable_Main_Window(bool on);

    Loader_Session& session_;
    Link_Quality& quality_;
    QString program_folder_;
    QPointer<QWidget> main_window_;
    QLabel* Label_Connect_Loader = nullptr;
    QLabel* Panel_Connect_Loader_PerCent = nullptr;
    QLabel* Label_Loader_File_Name = nullptr;
    QLabel* Label_Loader_File_Data = nullptr;
    QLabel* Label_Loader_File_Ver = nullptr;
    QLabel* Label_Loader_Check_Version = nullptr;
    QList<QPointer<QWidget>> disabled_;
    std::unique_ptr<Texts_Listener> texts_listener_;
};
