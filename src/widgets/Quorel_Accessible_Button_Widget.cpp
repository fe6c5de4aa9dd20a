/*
 * Gives checkable buttons an accessible interface whose press and toggle actions perform a real
 * click, so the button's handlers run. The factory is installed once, through a function-local
 * static. It returns null for every other object, so Qt's usual interfaces serve them. The state
 * is read from the live button on each query.
 */
#include "widgets/Quorel_Accessible_Button_Widget.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QRadioButton>

namespace {

QAccessible::Role Role_Of(const QAbstractButton* button)
{
    // Check boxes and radio buttons are tested before the generic button role.
    if (qobject_cast<const QCheckBox*>(button))
        return QAccessible::CheckBox;
    if (qobject_cast<const QRadioButton*>(button))
        return QAccessible::RadioButton;
    return QAccessible::Button;
}

class Accessible_Two_State_Button : public QAccessibleWidget
{
public:
    explicit Accessible_Two_State_Button(QAbstractButton* button) : QAccessibleWidget(button, Role_Of(button)) {}

    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = Button()->isChecked();
        s.pressed = Button()->isDown();
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            // Without an accessible name, the caption with its '&' mnemonic marks removed serves
            // as the name.
            return name.isEmpty() ? QString(Button()->text()).remove(QChar('&')) : name;
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        // A disabled button offers no actions, and doAction ignores any it is sent.
        if (!widget()->isEnabled())
            return {};
        return {pressAction(), toggleAction()};
    }

    void doAction(const QString& action) override
    {
        if (widget()->isEnabled() && (action == pressAction() || action == toggleAction()))
            Button()->click();
    }
};

QAccessibleInterface* Two_State_Factory(const QString&, QObject* object)
{
    auto* button = qobject_cast<QAbstractButton*>(object);
    // Non-checkable buttons return null, so another factory or Qt's default handles them.
    if (button && button->isCheckable())
        return new Accessible_Two_State_Button(button);
    return nullptr;
}

} // namespace

void Install_Accessible_Buttons()
{
    // The static initialiser runs once, so repeated calls install nothing twice.
    static const bool installed = []() {
        QAccessible::installFactory(Two_State_Factory);
        return true;
    }();
    (void)installed;
}
