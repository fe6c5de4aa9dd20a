// TForm_ICO: the indicator windows.

#include "monitor/Quorel_Indicator_Form.h"

#include "core/Quorel_Owner.h"
#include "language/Quorel_Language_State.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

void Set_Text(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
    if (label->accessibleName() != text)
        label->setAccessibleName(text);
}

} // namespace

TForm_ICO::TForm_ICO(Indicator_Set& set, int number, QWidget* host)
    : QWidget(host, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      set_(&set),
      number_(number)
{
    setObjectName(QStringLiteral("Form_ICO_%1").arg(number));
    // Gone when closed; a window left open does not keep the program running.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(Indicator_Set::Designed_Client_Width, Indicator_Set::Designed_Client_Height);
    Keep_Minimum();

    // The window's number, kept out of sight.
    Label_ICO_Num = new QLabel(QString::number(number), this);
    Label_ICO_Num->setObjectName(QStringLiteral("Label_ICO_Num"));
    Label_ICO_Num->setProperty("Tag", number);
    Label_ICO_Num->hide();

    Panel_ICO = new QFrame(this);
    Panel_ICO->setObjectName(QStringLiteral("Panel_ICO"));
    Panel_ICO_Dig = new QLabel(Panel_ICO);
    Panel_ICO_Dig->setObjectName(QStringLiteral("Panel_ICO_Dig"));
    Panel_ICO_Dim = new QLabel(Panel_ICO);
    Panel_ICO_Dim->setObjectName(QStringLiteral("Panel_ICO_Dim"));
    // Lowered inner bevels; the backing store paints every widget off
    // screen first, so the digits do not flicker at the live-data rate.
    for (QLabel* panel : {Panel_ICO_Dig, Panel_ICO_Dim}) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setLineWidth(1);
        panel->setAlignment(Qt::AlignCenter);
        panel->setTextFormat(Qt::PlainText);
        QFont font = panel->font();
        font.setBold(true);
        panel->setFont(font);
    }
}

TForm_ICO::~TForm_ICO()
{
    if (set_)
        set_->Window_Gone(number_, this);
}

QSize TForm_ICO::Frame_Extra() const { return frameGeometry().size() - geometry().size(); }

void TForm_ICO::Keep_Minimum()
{
    // The outer size, frame included, stays at 150 x 100 or more.
    const QSize extra = Frame_Extra();
    setMinimumSize(qMax(1, Indicator_Set::Min_Width - extra.width()),
                   qMax(1, Indicator_Set::Min_Height - extra.height()));
}

QRect TForm_ICO::Frame() const { return frameGeometry(); }

void TForm_ICO::Set_Frame(const QRect& frame)
{
    // A new window goes on the screen first, so that its frame is known
    // where the window system tells it at once. Where the window manager
    // frames it later, the place is set again then.
    if (!isVisible()) {
        wanted_frame_ = frame;
        show();
    }
    Apply_Frame(frame);
    if (wanted_frame_ && !Frame_Extra().isEmpty())
        wanted_frame_.reset();
}

void TForm_ICO::Apply_Frame(const QRect& frame)
{
    const QSize extra = Frame_Extra();
    assumed_extra_ = extra;
    applying_ = true;
    move(frame.topLeft());
    resize(frame.size() - extra);
    applying_ = false;
}

bool TForm_ICO::Left_Wanted_Frame() const
{
    // The window system's echo of the place and size asked for is not.
    return pos() != wanted_frame_->topLeft() || size() != wanted_frame_->size() - assumed_extra_;
}

void TForm_ICO::Settle_Frame()
{
    if (!wanted_frame_ || !isVisible())
        return;
    const QSize extra = Frame_Extra();
    if (extra == assumed_extra_)
        return;
    // The frame is known now: the asked place and outer size once more,
    // and the panels laid out for the client area that is left.
    const QRect frame = *wanted_frame_;
    wanted_frame_.reset();
    Apply_Frame(frame);
    if (set_ && set_->View(number_) == this)
        set_->Layout_Indicator(number_);
}

QSize TForm_ICO::Text_Size(Indicator_Panel panel, const QString& text, int point_size) const
{
    const QLabel* label = panel == Indicator_Panel::Digits ? Panel_ICO_Dig : Panel_ICO_Dim;
    QFont font = label->font();
    font.setPointSize(point_size);
    const QFontMetrics metrics(font, label);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void TForm_ICO::Show_Window(const Indicator_Window& window)
{
    if (windowTitle() != window.Caption)
        setWindowTitle(window.Caption);
    setAccessibleName(window.Caption);

    const QString family = Language().Font_Name;
    const std::pair<QLabel*, int> fonts[] = {{Panel_ICO_Dig, window.Size_Dig}, {Panel_ICO_Dim, window.Size_Dim}};
    for (const auto& [panel, size] : fonts) {
        QFont font = panel->font();
        if (!family.isEmpty())
            font.setFamily(family);
        font.setBold(true);
        font.setPointSize(size);
        if (font != panel->font())
            panel->setFont(font);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::WindowText, window.Colour);
        if (palette != panel->palette())
            panel->setPalette(palette);
    }
    Panel_ICO->setGeometry(window.Panel_ICO);
    Panel_ICO_Dig->setGeometry(window.Panel_ICO_Dig);
    Panel_ICO_Dim->setGeometry(window.Panel_ICO_Dim);
    Set_Text(Panel_ICO_Dim, window.Unit);
    Show_Digits(window.Digits);
    if (!isVisible())
        show();
}

void TForm_ICO::Show_Digits(const QString& digits) { Set_Text(Panel_ICO_Dig, digits); }

void TForm_ICO::closeEvent(QCloseEvent* event)
{
    if (set_ && set_->View(number_) == this)
        set_->Close_Indicator(number_);
    event->accept();
}

void TForm_ICO::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Keep_Minimum();
    if (wanted_frame_ && isVisible()) {
        if (Frame_Extra() != assumed_extra_) {
            Settle_Frame();
            return;
        }
        // Moved or sized by its user: his place from now on.
        if (!applying_ && Left_Wanted_Frame())
            wanted_frame_.reset();
    }
    if (!set_ || !isVisible())
        return;
    const QSize extra = Frame_Extra();
    const QSize outer = size() + extra;
    const QSize allowed = set_->Resize_Request(number_, outer);
    if (allowed != outer)
        resize(allowed - extra);
}

void TForm_ICO::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    Keep_Minimum();
    if (wanted_frame_ && isVisible()) {
        if (Frame_Extra() != assumed_extra_)
            Settle_Frame();
        else if (!applying_ && Left_Wanted_Frame())
            wanted_frame_.reset();
    }
}

// ---------------------------------------------------------------- host

Indicator_Host::Indicator_Host(Indicator_Set& set, QWidget* owner) : QDialog(owner), set_(&set)
{
    Must_Own(set.Make_Window.Own([this](int n) -> Indicator_View* { return new TForm_ICO(*set_, n, this); }),
             "indicator windows");
    Must_Own(set.Available_Screens.Own([]() {
        std::vector<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens())
            screens.push_back(screen->availableGeometry());
        return screens;
    }),
             "indicator screens");
    // The program ends with its main window. The indicator windows still
    // open then leave the screen with it, before the application's end
    // closes what is left: that is no user closing them, and their keys,
    // just written, stay in the settings file.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::lastWindowClosed, this, [this]() {
            for (TForm_ICO* window : findChildren<TForm_ICO*>(Qt::FindDirectChildrenOnly))
                window->hide();
        });
}

Indicator_Host::~Indicator_Host()
{
    if (set_) {
        set_->Make_Window.Release();
        set_->Available_Screens.Release();
    }
}

TForm_ICO* Indicator_Host::Window(int n) const
{
    if (!set_)
        return nullptr;
    for (TForm_ICO* window : findChildren<TForm_ICO*>(Qt::FindDirectChildrenOnly))
        if (window->Number() == n && set_->View(n) == window)
            return window;
    return nullptr;
}
