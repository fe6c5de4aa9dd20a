// TForm_QuorelGAS, TabSheet_Configuration: the client search.

#pragma once

#include "files/Quorel_Client_Search.h"

#include <QObject>

#include <array>
#include <functional>

class Configuration_Class;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class Settings_Class;

// The client search controls of the Configuration tab: Find (a toggle), the
// search box, Again and New. A found client's car and owner texts are
// attached to the configuration being edited; its parameters stay.
class Client_Search_Form : public QObject
{
    Q_OBJECT
public:
    // page holds the controls by their names; show shows the record again,
    // show_car_data its car and owner part.
    Client_Search_Form(QWidget* page, Client_Archive& archive, Settings_Class& settings, Configuration_Class& config,
                       std::function<void()> show, std::function<void()> show_car_data);

    const Client_Search& Search() const { return search_; }
    // The option list changed rows: the box stays hidden while Find is up.
    void Controls_Shown();

private:
    void Find_Toggled(bool down);
    void Text_Changed(const QString& text);
    void Take(const Client_Search::Result& result);
    void New_Client();
    void Clear_Client();
    void Reset_Colours();
    void Mark(const std::array<bool, 8>& marks);

    Client_Search search_;
    Settings_Class& settings_;
    Configuration_Class& config_;
    std::function<void()> show_;
    std::function<void()> show_car_data_;
    QWidget* page_;
    QLineEdit* box_;
    QLineEdit* car_num_;
    QPushButton* find_;
    QPushButton* again_;
    QPushButton* new_;
    // The labels the search colours, found once.
    std::array<QLabel*, 8> labels_{};
};
