#pragma once

#include "scope/Quorel_Osc_Sample.h"

#include <QColor>
#include <QString>

#include <vector>

// Where the oscilloscope draws, from the size of its image (designed
// 747 x 305): the plot W wide and Hp = D x 15 high at (55, 20), with the
// scale columns left and right of it.
struct Osc_Geometry
{
    static constexpr int Design_Width = 747, Design_Height = 305;
    static constexpr int Division = 15;
    static constexpr int Plot_Left = 55, Plot_Top = 20;

    int W = 0;              // plot width
    int D = 0;              // vertical divisions
    int Hp = 0;             // plot height, D x 15
    int Image_Width = 0;
    int Image_Height = 0;   // D x 15 + 33

    static Osc_Geometry From_Image(int width, int height);

    // TrackBar_OSC_Degree_Volt: 2 .. D - 1, position = D - P.
    int Degree_Volt_Min() const { return 2; }
    int Degree_Volt_Max() const { return D - 1; }
    // The split P kept so neither band has zero height: 1 .. D - 2.
    int Clamp_P(int p) const;
};

// The time base: grid step S by TrackBar_OSC_Step_Grid position 1 .. 7.
struct Osc_Time_Base
{
    static constexpr int Position_Min = 1, Position_Max = 7, Position_Default = 4;
    int S = 1000;   // grid step
    int C = 100;    // last point index (capacity), S x 10 div 100
    double s = 0;   // pixels per point, W x 10 / S

    static int Step_Of(int position);
    static Osc_Time_Base Of(int position, int plot_width);
    // x of point k while point 0 is the first sample drawn.
    int X_Of(int k) const { return int(k * s); }
    // x of point k when the leftmost point is the run's sample first: the
    // trace moves by whole pixels when it scrolls. Equal to X_Of(k) while
    // first is 0.
    int X_Of(int k, qint64 first) const { return int(qint64((first + k) * s) - qint64(first * s)); }
    // Edit_OSC_One_Pixel: S / 1000 seconds.
    QString Seconds_Text() const;
    // x of the nine inner vertical grid lines.
    std::vector<int> Grid_X(int plot_width) const;
};

// Full scales and the Degree/Volt split, as the controls keep them.
struct Osc_Scales
{
    // Control ranges; values read from the settings file are clamped to them.
    static constexpr int Mls_Min = 1, Mls_Max = 32;
    static constexpr int RPM_Min = 500, RPM_Max = 8000, RPM_Step = 100;
    static constexpr int Deg_Min = 1, Deg_Max = 1540, Deg_Step = 10;
    static constexpr int Bar_Min = 1, Bar_Max = 3200, Bar_Step = 10;
    static constexpr int Volt_Min = 1, Volt_Max = 1500, Volt_Step = 10;

    int Max_mls = 32;
    int Max_RPM = 8000;
    int Max_Deg = 1000;
    int Max_Bar = 3200;
    int Max_Volt = 1500;
    int P = 5;   // voltage band height in divisions

    // Every value inside its control's range, P inside 1 .. D - 2.
    Osc_Scales Clamped(const Osc_Geometry& g) const;
};

// Vertical mapping of sample words to plot rows (0 is the top of the plot).
class Osc_Mapping
{
public:
    Osc_Mapping() = default;
    Osc_Mapping(const Osc_Geometry& g, const Osc_Scales& scales);

    int Y(int channel, int value) const;
    int Y(int channel, const Osc_Sample& sample) const { return Y(channel, sample.Word[size_t(Channel_Info(channel).Word)]); }
    int Ht() const { return ht_; }   // temperature band height
    int Hv() const { return hv_; }   // voltage band height

private:
    int hp_ = 0, ht_ = 0, hv_ = 0;
    Osc_Scales scales_;
};

// One label of the scale columns, at image coordinates.
struct Osc_Scale_Label
{
    int X = 0, Y = 0;
    QString Text;
    QColor Colour;
};
// The numbers of the scale columns for every division line (the unit
// captions of the top line are the widget's: they are texts of the
// selected language).
std::vector<Osc_Scale_Label> Scale_Labels(const Osc_Geometry& g, const Osc_Scales& scales);
extern const QColor Osc_Injection_Colour;   // scale of the injection times
