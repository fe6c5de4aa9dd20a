// TForm_TMP: the priming time table.
#pragma once

#include <QDialog>

#include <array>
#include <memory>

class Priming_Table;
class QLabel;
class QSpinBox;
class Texts_Listener;
struct Configuration_Class;

// TForm_TMP: the six priming times by engine temperature, stepped in 2 s
// steps from 2 to 500; the band of the engine's temperature is yellow.
class TForm_TMP : public QDialog
{
    Q_OBJECT
public:
    TForm_TMP(Priming_Table& table, const Configuration_Class& config, QWidget* parent = nullptr);
    ~TForm_TMP() override;

    void Apply_Texts();
    // Each spin edit takes the value of its band.
    void Fill_Priming_Table();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Open_Changed(bool open);
    void Show_Highlight(int band);

    Priming_Table& table_;
    const Configuration_Class& config_;
    QLabel* Label_TMP_Cap1 = nullptr;
    QLabel* Label_TMP_Cap2 = nullptr;
    std::array<QLabel*, 6> panels_{};
    std::array<QSpinBox*, 6> spins_{};
    std::unique_ptr<Texts_Listener> texts_listener_;
};
