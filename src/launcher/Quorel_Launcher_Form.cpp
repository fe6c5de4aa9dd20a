// TForm_Loader: the launcher's splash window.

#include "launcher/Quorel_Launcher_Form.h"

#include "core/Quorel_Jpeg.h"
#include "launcher/Quorel_Launcher_Updates.h"
#include "launcher/Quorel_OpenGL_Test.h"
#include "widgets/Quorel_Make_Controls_Form.h"

#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

// A bold message over the splash picture.
QLabel* Make_Splash_Label(QWidget* parent, const char* name, const QRect& geometry, int pixel_height)
{
    QLabel* label = Make_Label(parent, name, geometry, Qt::AlignCenter);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(pixel_height);
    label->setFont(font);
    return label;
}

void Set_Text(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleName(text);
}

void Set_Colour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QPixmap Program_Icon(const QColor& colour, const QString& letter)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(QPen(colour.darker(160), 2));
    painter.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, letter);
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

QImage Default_Splash_Picture()
{
    QImage image(TForm_Loader::Client_Width, TForm_Loader::Client_Height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0.0, QColor(0xF4, 0xF8, 0xFC));
    sky.setColorAt(1.0, QColor(0xB8, 0xD4, 0xEC));
    painter.fillRect(image.rect(), sky);
    // A flame in a ring at the left, the program family's emblem.
    const QRectF ring(28, 40, 120, 120);
    painter.setPen(QPen(QColor(0x00, 0x3C, 0x8C), 8));
    painter.setBrush(Qt::white);
    painter.drawEllipse(ring);
    QPainterPath flame;
    flame.moveTo(88, 62);
    flame.cubicTo(118, 92, 118, 118, 106, 134);
    flame.cubicTo(98, 144, 78, 144, 70, 134);
    flame.cubicTo(58, 118, 62, 96, 88, 62);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x00, 0x78, 0xD7));
    painter.drawPath(flame);
    painter.end();
    return image;
}

TForm_Loader::TForm_Loader(Quorel_Clock& clock, const QString& program_folder, const QString& argument_1,
                           const QString& argument_2, QWidget* parent, const QString& executable_folder)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Timer_PreStart(clock, QStringLiteral("Timer_PreStart"), Launcher_Countdown::Interval_Ms, false, this),
      program_folder_(program_folder),
      executable_folder_(executable_folder.isEmpty() ? program_folder : executable_folder)
{
    setObjectName(QStringLiteral("Form_Loader"));
    // QProcess::startDetached runs the executable with no arguments and the given folder as its
    // working directory, returning false when the process could not be started.
    Must_Own(Start_Program.Own([](const QString& executable, const QString& folder) {
        return QProcess::startDetached(executable, {}, folder);
    }),
             "program start");
    // The test is evaluated at call time against the screen the window is on then, not the one it
    // was created on.
    Must_Own(OpenGL_Test.Own([this]() { return OpenGL_Available(screen()); }), "OpenGL test");
    Timer_PreStart.Set_Handler([this]() { Timer_PreStartTimer(); });
    // FormCreate runs last: it needs the folders set above, and it builds the widgets that the
    // slots and timer handler later act on.
    FormCreate(argument_1, argument_2);
}

TForm_Loader::~TForm_Loader()
{
    // The handler captures this, so it is cleared together with disabling the timer to keep a late
    // tick from reaching a form being destroyed.
    Timer_PreStart.Set_Enabled(false);
    Timer_PreStart.Set_Handler(nullptr);
}

void TForm_Loader::Build()
{
    // The fixed size equals the default picture's size, so Image_Logo, which scales its contents,
    // shows that picture pixel for pixel.
    setFixedSize(Client_Width, Client_Height);
    // A thin border around the plain popup.
    setStyleSheet(QStringLiteral("TForm_Loader { border: 1px solid #404040; }"));

    // Image_Logo is the first child, so the labels and the panel created after it stack above the
    // picture.
    Image_Logo = new QLabel(this);
    Image_Logo->setObjectName(QStringLiteral("Image_Logo"));
    Image_Logo->setGeometry(0, 0, Client_Width, Client_Height);
    Image_Logo->setScaledContents(true);
    Image_Logo->setFrameStyle(QFrame::Box | QFrame::Plain);
    Image_Logo->setLineWidth(1);
    Set_Picture(Default_Splash_Picture());

    // The slogan sits to the right of the ring (which spans x 28 to 148), and the two messages sit
    // below it (the ring ends at y 160).
    Label_PreStart = Make_Splash_Label(this, "Label_PreStart", QRect(176, 16, 281, 48), 19);
    Label_Loader_Msg = Make_Splash_Label(this, "Label_Loader_Msg", QRect(28, 178, 409, 48), 19);
    Label_Loader_Close = Make_Splash_Label(this, "Label_Loader_Close", QRect(72, 246, 321, 16), 13);
    Set_Colour(Label_Loader_Close, Qt::black);

    // The panel stays hidden until Show_No_OpenGL; it offers one of the two other programs instead
    // of the one that needs OpenGL.
    Panel_No_OpenGL = new QWidget(this);
    Panel_No_OpenGL->setObjectName(QStringLiteral("Panel_No_OpenGL"));
    Panel_No_OpenGL->setGeometry(24, 28, 417, 217);
    Panel_No_OpenGL->setAutoFillBackground(true);
    auto* picture = new QLabel(Panel_No_OpenGL);
    picture->setObjectName(QStringLiteral("Image_No_OpenGL"));
    picture->setGeometry(0, 0, 417, 217);
    picture->setScaledContents(true);
    picture->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // A plain light picture: the message sits on it.
    QImage plain(417, 217, QImage::Format_RGB32);
    plain.fill(QColor(0xF4, 0xF8, 0xFC));
    picture->setPixmap(QPixmap::fromImage(plain));
    Label_NoOpenGL = new QLabel(Panel_No_OpenGL);
    Label_NoOpenGL->setObjectName(QStringLiteral("Label_NoOpenGL"));
    Label_NoOpenGL->setGeometry(12, 10, 393, 96);
    Label_NoOpenGL->setWordWrap(true);
    Label_NoOpenGL->setAlignment(Qt::AlignCenter);
    QFont bold = Label_NoOpenGL->font();
    bold.setBold(true);
    Label_NoOpenGL->setFont(bold);
    Set_Colour(Label_NoOpenGL, QColor(0xFF, 0x00, 0x00));

    auto* icon_main = new QLabel(Panel_No_OpenGL);
    icon_main->setObjectName(QStringLiteral("Image_QuorelGAS"));
    icon_main->setGeometry(40, 122, 32, 32);
    icon_main->setPixmap(Program_Icon(QColor(0x00, 0x78, 0xD7), QStringLiteral("Q")));
    Button_QuorelGAS = Make_Button(Panel_No_OpenGL, "Button_QuorelGAS", QStringLiteral("QuorelGAS"),
                                   QRect(80, 122, 120, 32), Qt::StrongFocus);
    auto* icon_sibling = new QLabel(Panel_No_OpenGL);
    icon_sibling->setObjectName(QStringLiteral("Image_Nodrafin"));
    icon_sibling->setGeometry(220, 122, 32, 32);
    icon_sibling->setPixmap(Program_Icon(QColor(0xC0, 0x20, 0x20), QStringLiteral("N")));
    Button_Nodrafin = Make_Button(Panel_No_OpenGL, "Button_Nodrafin", QStringLiteral("Nodrafin"),
                                  QRect(260, 122, 120, 32), Qt::StrongFocus);
    Button_Close = Make_Button(Panel_No_OpenGL, "Button_Close", QStringLiteral("Close"), QRect(158, 172, 100, 30),
                               Qt::StrongFocus);
    Panel_No_OpenGL->hide();

    // Launch_Program returns at once when a start already happened, but the picture and labels
    // below still change; it starts the named program while the update list stays that of the
    // command-line program.
    const auto alternative = [this](const QString& name) {
        Launch_Program(name);
        // The name here is one of the two fixed button names, so no name check is made before
        // building the path.
        const QImage picture = Load_Jpeg(language_folder_ + QLatin1Char('/') + name + QStringLiteral("_load.jpg"));
        if (!picture.isNull())
            Set_Picture(picture);   // a missing picture leaves the one shown
        Panel_No_OpenGL->hide();
        for (QLabel* label : {Label_PreStart, Label_Loader_Msg, Label_Loader_Close}) {
            // White is used because the labels now lie over the chosen program's own picture,
            // whatever colour they had before.
            Set_Colour(label, Qt::white);
            label->show();
        }
    };
    connect(Button_QuorelGAS, &QPushButton::clicked, this, [alternative]() { alternative(QStringLiteral("QuorelGAS")); });
    connect(Button_Nodrafin, &QPushButton::clicked, this, [alternative]() { alternative(QStringLiteral("Nodrafin")); });
    // Close ends the launcher without starting anything or applying updates.
    connect(Button_Close, &QPushButton::clicked, this, &QWidget::close);
}

void TForm_Loader::Set_Picture(const QImage& picture)
{
    Image_Logo->setPixmap(QPixmap::fromImage(picture));
}

QString TForm_Loader::Text_Of(const QString& key) const
{
    // Before settings_ is read, the defaults apply (English, charset 1); each lookup reads the
    // language file again.
    return Launcher_Text(language_folder_, settings_.Language, settings_.Font_Charset, key);
}

void TForm_Loader::FormCreate(const QString& argument_1, const QString& argument_2)
{
    started_ = false;
    language_folder_ = program_folder_ + QStringLiteral("/Language");
    QGuiApplication::setApplicationDisplayName(QString());
    // Build comes first because everything below fills in the labels and picture it creates.
    Build();

    // Presence is checked in the executable folder, while settings, pictures and texts come from
    // the program folder.
    selection_ = Select_Program(executable_folder_, argument_1, argument_2);
    QColor slogan = selection_.slogan_colour;
    const QString& program = selection_.program;
    // With no program the texts stay unset and settings keep their defaults; FormActivate then
    // closes the window.
    if (!program.isEmpty()) {
        // The picture path is built from the command-line name only when that name can be a file
        // name in the program folder.
        if (Safe_Program_Name(program)) {
            const QImage picture = Load_Jpeg(language_folder_ + QLatin1Char('/') + program + QStringLiteral("_load.jpg"));
            if (!picture.isNull())
                Set_Picture(picture);
        }
        settings_ = Read_Launcher_Settings(program_folder_, program);
        // A known program keeps its built-in slogan colour; only an unknown one may take the
        // colour from its settings file. Example: known false and a colour in the file gives that
        // colour; otherwise the selection's colour, red by default.
        if (!selection_.known && settings_.Has_Slogan_Colour)
            slogan = settings_.Slogan_Colour;
        for (QLabel* label : {Label_PreStart, Label_Loader_Msg, Label_Loader_Close, Label_NoOpenGL}) {
            QFont font = label->font();
            font.setFamily(settings_.Font_Name);
            label->setFont(font);
        }
        // The key carries the selection index: program 2 reads "PreStart_Program_2", and an
        // unknown program reads "PreStart_Program_0".
        Set_Text(Label_PreStart, Text_Of(QStringLiteral("PreStart_Program_") + QString::number(selection_.index)));
        Set_Text(Label_Loader_Msg, Text_Of(QStringLiteral("PreStart_Load")));
        // These two texts are kept so the countdown, updated every 100 ms, does not look them up
        // on each tick.
        loaded_text_ = Text_Of(QStringLiteral("PreStart_Loaded"));
        seconds_text_ = Text_Of(QStringLiteral("Dim_Sec_Long"));
    }
    Set_Colour(Label_PreStart, slogan);
    if (selection_.coloured_messages) {
        Set_Colour(Label_Loader_Msg, slogan);
        Set_Colour(Label_Loader_Close, slogan);
    }

    // screen() can be null before the window is shown, so the primary screen and then a fixed 1024
    // x 768 area serve as fallbacks.
    QScreen* shown_on = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = shown_on ? shown_on->availableGeometry() : QRect(0, 0, 1024, 768);
    move(Splash_Position(settings_, frameGeometry().size(), area));
}

void TForm_Loader::showEvent(QShowEvent* event)
{
    // The zero-delay timer runs FormActivate after the show has finished, not inside the show
    // event.
    QWidget::showEvent(event);
    // Without a window manager the window may never be activated: the first
    // show counts as an activation as well.
    QTimer::singleShot(0, this, [this]() { FormActivate(); });
}

void TForm_Loader::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only gaining activation counts; losing it does nothing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

// FormActivate can run several times (first show plus each activation); the checks below make only
// the first successful pass start anything.
void TForm_Loader::FormActivate()
{
    const QString& program = selection_.program;
    // A program that has disappeared from the executable folder closes the window even after a
    // start, on the next activation.
    if (program.isEmpty() || !Program_Present(executable_folder_, program)) {
        close();
        return;
    }
    // isVisibleTo(this) reflects the panel's own shown state, so it holds even while the form
    // itself is hidden.
    if (started_ || Panel_No_OpenGL->isVisibleTo(this))
        return;
    // Only program index 3 is tested; a test slot that is not owned counts as no OpenGL.
    if (selection_.index == OpenGL_Program_Index && !(OpenGL_Test.Owned() && OpenGL_Test())) {
        Show_No_OpenGL();
        return;
    }
    Launch_Program(program);
}

void TForm_Loader::Launch_Program(const QString& name)
{
    // started_ guards both the automatic start and the panel's buttons, so a program is started at
    // most once per window.
    if (started_)
        return;
    // The update list is that of the program asked for on the command line.
    Apply_Updates(program_folder_, selection_.program);
    // started_ is set before the start call, so a reentrant activation during it cannot start a
    // second program.
    started_ = true;
    started_program_ = name;
    if (Start_Program.Owned())
        Start_Program(Program_Executable(executable_folder_, name), program_folder_);
    countdown_.Start();
    Timer_PreStart.Set_Enabled(true);
    // A fresh countdown of 22 ticks shows 22 * 100 / 1000 = 2 seconds, integer division.
    Show_Countdown(countdown_.Seconds_Left());
}

void TForm_Loader::Show_Countdown(int seconds)
{
    // The message is the loaded text, the seconds and the unit joined by spaces, for example
    // "<loaded> 2 <seconds>".
    Set_Text(Label_Loader_Close, loaded_text_ + QLatin1Char(' ') + QString::number(seconds) + QLatin1Char(' ')
                                     + seconds_text_);
}

void TForm_Loader::Timer_PreStartTimer()
{
    const std::optional<int> seconds = countdown_.Tick();
    if (!seconds) {
        // The timer is stopped before close so no further tick arrives for a closed window.
        Timer_PreStart.Set_Enabled(false);
        close();
        return;
    }
    Show_Countdown(*seconds);
}

void TForm_Loader::Show_No_OpenGL()
{
    Panel_No_OpenGL->show();
    Panel_No_OpenGL->raise();
    // The three splash labels are hidden so only the panel's message shows; the alternative
    // buttons show them again.
    Label_PreStart->hide();
    Label_Loader_Msg->hide();
    Label_Loader_Close->hide();
    QFont font = Label_NoOpenGL->font();
    // The panel message takes the settings font like the other labels, in case this runs without
    // FormCreate having set it.
    font.setFamily(settings_.Font_Name);
    Label_NoOpenGL->setFont(font);
    Set_Text(Label_NoOpenGL, Text_Of(QStringLiteral("Loader_3D_No_OpenGL")));
}
