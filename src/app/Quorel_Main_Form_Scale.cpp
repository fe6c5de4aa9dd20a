// TForm_QuorelGAS: the main window's scaling.

#include "app/Quorel_Main_Form.h"

#include "app/Quorel_Program.h"

#include <QApplication>
#include <QLabel>
#include <QProxyStyle>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

// The window's size: the rescaling of its content when it is maximised and
// back, the logo's place, and maximising where no window manager does it.

// The application's style with the check marks, radio marks, slider handles
// and scroll bars grown by the window's content scale, so a maximised window
// is not drawn with the marks of the designed size.
class Scaled_Style : public QProxyStyle
{
public:
    int Factor = TForm_QuorelGAS::Scale_One;

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
        case PM_SliderThickness:
        case PM_SliderLength:
        case PM_SliderControlThickness:
        case PM_ScrollBarExtent:
        case PM_ScrollBarSliderMin:
            return value * Factor / TForm_QuorelGAS::Scale_One;
        default:
            return value;
        }
    }
};

void TForm_QuorelGAS::FormCanResize()
{
    if (!created_)
        return;   // the creation's own size and state changes are taken up when shown
    resize_idle_checks_ = 0;
    Timer_Resize.Set_Enabled(true);
}

void TForm_QuorelGAS::Timer_ResizeTimer()
{
    // The timer waits for the size to change; give up after half a second of
    // no change rather than polling forever.
    constexpr int Idle_Check_Limit = 50;
    if (frameGeometry().size() == remembered_outer_) {
        if (++resize_idle_checks_ >= Idle_Check_Limit)
            Timer_Resize.Set_Enabled(false);
        return;
    }
    Timer_Resize.Set_Enabled(false);
    if (Is_Maximised()) {
        const QSize client = centralWidget()->size();
        int factor = client.height() * Scale_One / Designed_Client_Height;
        const int panel_width = Designed_Client_Width * factor / Scale_One;
        if (panel_width > 0 && panel_width >= client.width())
            factor = factor * (client.width() * Scale_One / panel_width) / Scale_One;
        Rescale(factor);
        program_.App_Settings.Full_Screen = true;
    } else {
        Rescale(Scale_One);
        resize(Designed_Client_Width, Designed_Client_Height);
        program_.App_Settings.Full_Screen = false;
    }
    Place_Logo();
    remembered_outer_ = frameGeometry().size();
}

void TForm_QuorelGAS::Rescale(int factor)
{
    // Every control is scaled from its designed geometry and font, so going
    // back to the factor one gives exactly the designed layout.
    Unfit_Captions();
    QList<QWidget*> widgets = Panel_QuorelGAS->findChildren<QWidget*>();
    widgets.prepend(Panel_QuorelGAS);
    for (QWidget* widget : widgets) {
        const QString name = widget->objectName();
        QWidget* parent = widget->parentWidget();
        const bool placed = !name.isEmpty() && !name.startsWith(QLatin1String("qt_"))
                            && !qobject_cast<QStackedWidget*>(parent) && !(parent && parent->layout());
        const bool own_font = widget == Panel_QuorelGAS || widget->testAttribute(Qt::WA_SetFont);
        // A stale entry (its widget gone, the address reused) is replaced.
        auto found = designed_.find(widget);
        if (found == designed_.end() || found->widget != widget) {
            if (!placed && !own_font)
                continue;
            Designed d;
            d.widget = widget;
            d.geometry = placed ? widget->geometry() : QRect();
            if (own_font) {
                d.point_size = widget->font().pointSizeF();
                d.pixel_size = widget->font().pixelSize();
            }
            designed_.insert(widget, d);
        }
    }
    if (factor != scale_) {
        if (!scaled_style_) {
            // Owned by the application: a widget still uses its style while
            // it is destroyed, after this window's members are gone.
            scaled_style_ = new Scaled_Style;
            scaled_style_->setParent(qApp);
        }
        scaled_style_->Factor = factor;
        for (QWidget* widget : widgets) {
            if (widget->style() == scaled_style_) {
                scaled_style_->unpolish(widget);
                scaled_style_->polish(widget);
            } else {
                widget->setStyle(scaled_style_);
            }
            widget->updateGeometry();
            widget->update();
        }
    }
    // Recorded before anything changes: a font of its own that takes its
    // size from the parent would otherwise be recorded already scaled.
    for (QWidget* widget : widgets) {
        const auto found = designed_.find(widget);
        if (found == designed_.end() || found->widget != widget)
            continue;
        const Designed& d = *found;
        if (d.geometry.isValid()) {
            const QRect& g = d.geometry;
            const int left = g.left() * factor / Scale_One;
            const int top = g.top() * factor / Scale_One;
            const int right = (g.left() + g.width()) * factor / Scale_One;
            const int bottom = (g.top() + g.height()) * factor / Scale_One;
            widget->setGeometry(left, top, right - left, bottom - top);
        }
        if (d.point_size > 0 || d.pixel_size > 0) {
            QFont font = widget->font();
            if (d.point_size > 0)
                font.setPointSizeF(d.point_size * factor / Scale_One);
            else
                font.setPixelSize(qMax(1, d.pixel_size * factor / Scale_One));
            widget->setFont(font);
        }
    }
    scale_ = factor;
    Fit_Scaled_Captions(widgets);
    Fit_Tab_Captions();
}

void TForm_QuorelGAS::Fit_Tab_Captions()
{
    QTabBar* bar = PageControl_QuorelGAS->tabBar();
    const auto row_width = [bar]() { return bar->sizeHint().width(); };
    // At the designed size from the common font; scaled, from the font the
    // rescaling gave.
    QFont font = scale_ == Scale_One ? Panel_QuorelGAS->font() : bar->font();
    const int room = PageControl_QuorelGAS->width() - 4;
    bar->setFont(font);
    while (row_width() > room && font.pointSizeF() > 6) {
        font.setPointSizeF(font.pointSizeF() - 0.25);
        bar->setFont(font);
    }
    if (scale_ == Scale_One)
        Set_Designed_Font(bar, font);
}

void TForm_QuorelGAS::Unfit_Captions()
{
    for (const auto& [widget, own_font] : std::as_const(fitted_)) {
        if (!widget || own_font)
            continue;   // an own font is put back from its designed size
        widget->setFont(QFont());
    }
    fitted_.clear();
}

void TForm_QuorelGAS::Fit_Scaled_Captions(const QList<QWidget*>& widgets)
{
    // Text does not grow quite in step with its box.
    if (scale_ <= Scale_One)
        return;
    for (QWidget* widget : widgets) {
        auto* label = qobject_cast<QLabel*>(widget);
        if (!label || label->wordWrap() || label->property("fits_text").toBool())
            continue;
        const QString text = label->text();
        if (text.isEmpty() || text.contains(QLatin1Char('\n')) || Qt::mightBeRichText(text))
            continue;
        QFont font = label->font();
        if (font.pointSizeF() <= 0)
            continue;
        const qreal least = font.pointSizeF() * Scale_One / scale_;
        const int room = label->contentsRect().width() - 2 * label->margin();
        bool smaller = false;
        while (QFontMetrics(font).horizontalAdvance(text) > room && font.pointSizeF() > least) {
            font.setPointSizeF(std::max(least, font.pointSizeF() - 0.25));
            smaller = true;
        }
        if (!smaller)
            continue;
        fitted_.push_back({label, label->testAttribute(Qt::WA_SetFont)});
        label->setFont(font);
    }
}

void TForm_QuorelGAS::Place_Logo()
{
    if (!Panel_LOGO || !Panel_LOGO->isVisibleTo(Panel_QuorelGAS) || logo_picture_.isNull())
        return;
    const bool maximised = Is_Maximised();
    const int width = qMax(1, logo_designed_size_.width() * scale_ / Scale_One);
    const int height = qMax(1, logo_designed_size_.height() * scale_ / Scale_One);
    const QRect page = PageControl_QuorelGAS->geometry();
    const int top = page.top() + (maximised ? 0 : logo_top_offset_);
    const int right_edge = page.left() + page.width() - 1;   // one pixel left of the page control's edge
    Panel_LOGO->setGeometry(right_edge - width, top, width, height);
    Panel_LOGO->setPixmap(QPixmap::fromImage(logo_picture_.scaled(
        width, height, logo_keep_proportion_ ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    Panel_LOGO->raise();
}

void TForm_QuorelGAS::Toggle_Maximised()
{
    if (Is_Maximised()) {
        const bool filled = screen_filled_;
        screen_filled_ = false;
        showNormal();
        if (filled && normal_geometry_.isValid())
            setGeometry(normal_geometry_);
        return;
    }
    normal_geometry_ = geometry();
    showMaximized();
    Fill_Screen_If_Unmanaged();
}

void TForm_QuorelGAS::Fill_Screen_If_Unmanaged()
{
    // Without a window manager the state changes but the size does not:
    // the window then fills the screen's working area itself.
    QTimer::singleShot(Maximise_Check_Ms, this, [this]() {
        if (!isMaximized() || geometry().size() != normal_geometry_.size() || !screen())
            return;
        screen_filled_ = true;
        setWindowState(Qt::WindowNoState);
        setGeometry(screen()->availableGeometry());
    });
}

bool TForm_QuorelGAS::Is_Maximised() const
{
    return screen_filled_ || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}


void TForm_QuorelGAS::Drop_Scaled_Style()
{
    // The application owns the style until the event loop has let go of it.
    if (scaled_style_)
        scaled_style_->deleteLater();
    scaled_style_ = nullptr;
}
