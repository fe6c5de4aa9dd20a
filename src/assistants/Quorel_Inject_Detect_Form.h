// TForm_Inject_Detect: the injection type detection dialog.
#pragma once

#include <QDialog>

#include <memory>

class Inject_Detection;
class QLabel;
class Texts_Listener;

// The injection type detection dialog: shows what Inject_Detection holds
// (the three type panels, the busy picture, the countdown) and hands it the
// opening and the closing.
class TForm_Inject_Detect : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_Inject_Detect(Inject_Detection& detection, QWidget* parent = nullptr);
    ~TForm_Inject_Detect() override;

    // The opening button pressed: centred over the window that opened it,
    // the detection starts at once. Pressed again while shown, it closes.
    void Toggle(QWidget* caller);
    void Apply_Texts();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void Refresh();

    Inject_Detection& detection_;
    QLabel* Panel_WID_Sequent;
    QLabel* Panel_WID_NoSequent;
    QLabel* Panel_WID_Mono;
    QLabel* Image_Wait_Inject_Detect;
    QLabel* Label_Wait_Inject_Detect;
    QLabel* Label_Inject_Detect;
    std::unique_ptr<Texts_Listener> texts_listener_;
};

// Opens or closes the detection dialog when dialog is that dialog; a plain
// shell stays shut.
void Toggle_Inject_Detect(QDialog* dialog, QWidget* caller);
