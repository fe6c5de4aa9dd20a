// TForm_ICO: the indicator windows.

#pragma once

#include "monitor/Quorel_Indicators.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <optional>

class QFrame;
class QLabel;

// One indicator window: the value in large digits over its unit line, the
// value's name as the window title. It stays above the other windows, can
// be moved and resized (not maximised, not below 150 x 100), and leaves
// its layout to the indicator set.
class TForm_ICO : public QWidget, public Indicator_View
{
    Q_OBJECT
public:
    TForm_ICO(Indicator_Set& set, int number, QWidget* host);
    ~TForm_ICO() override;

    int Number() const { return number_; }

    QRect Frame() const override;
    void Set_Frame(const QRect& frame) override;
    QSize Client_Size() const override { return size(); }
    QSize Text_Size(Indicator_Panel panel, const QString& text, int point_size) const override;
    void Show_Window(const Indicator_Window& window) override;
    void Show_Digits(const QString& digits) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QSize Frame_Extra() const;
    void Keep_Minimum();
    void Apply_Frame(const QRect& frame);
    // Once the window system has framed the window: the frame asked for
    // before, with the frame's real size.
    void Settle_Frame();
    // Whether the window now stands elsewhere than asked, or has another size.
    bool Left_Wanted_Frame() const;

    QPointer<Indicator_Set> set_;
    const int number_;
    QLabel* Label_ICO_Num = nullptr;
    QFrame* Panel_ICO = nullptr;
    QLabel* Panel_ICO_Dig = nullptr;
    QLabel* Panel_ICO_Dim = nullptr;
    // The frame last asked for while the window frame's size was not known
    // yet; set again once the window manager has framed the window.
    std::optional<QRect> wanted_frame_;
    QSize assumed_extra_;
    bool applying_ = false;
};

// The TForm_ICO shell among the program's dialogs: it never shows itself,
// it makes the indicator windows on demand (up to twelve, as its own
// windows) and gives the set the screens they may stand on.
class Indicator_Host : public QDialog
{
    Q_OBJECT
public:
    Indicator_Host(Indicator_Set& set, QWidget* owner);
    ~Indicator_Host() override;

    // The open window of number n, or nullptr.
    TForm_ICO* Window(int n) const;

private:
    QPointer<Indicator_Set> set_;
};
