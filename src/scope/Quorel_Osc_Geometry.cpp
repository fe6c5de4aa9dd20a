/*
 * Works out the oscilloscope's layout from the image size, the time base from the step slider, the
 * scales clamped to their controls, and the mapping of sample words to plot rows. Osc_Mapping and
 * Scale_Labels both start from Osc_Scales::Clamped with the same geometry, so the numbers in the
 * scale columns match the traces drawn against them.
 */
#include "scope/Quorel_Osc_Geometry.h"

#include <QLocale>

#include <algorithm>

const QColor Osc_Injection_Colour(91, 126, 56);

Osc_Geometry Osc_Geometry::From_Image(int width, int height)
{
    Osc_Geometry g;
    g.Image_Width = width;
    // The 125 pixels are the scale columns on both sides. With the design width of 747 the plot is
    // 622 wide.
    g.W = std::max(1, width - 125);
    // At least three divisions, so that both bands keep a division.
    g.D = std::max(3, (height - 33) / Division);
    g.Hp = g.D * Division;
    g.Image_Height = g.Hp + 33;
    return g;
}

// The outer max keeps the upper bound at least 1, so std::clamp always gets lo <= hi, even for a
// default geometry with D = 0.
int Osc_Geometry::Clamp_P(int p) const { return std::clamp(p, 1, std::max(1, D - 2)); }

int Osc_Time_Base::Step_Of(int position)
{
    static constexpr int steps[] = {100, 200, 500, 1000, 2000, 5000, 10000};
    // Positions outside 1 .. 7 take the nearest end. Position 4 gives 1000.
    return steps[std::clamp(position, Position_Min, Position_Max) - 1];
}

Osc_Time_Base Osc_Time_Base::Of(int position, int plot_width)
{
    Osc_Time_Base t;
    t.S = Step_Of(position);
    // C * s = (S / 10) * (W * 10 / S) = W, so point C lands on the right edge. With S = 1000 and W
    // = 622: C = 100 and s = 6.22.
    t.C = t.S * 10 / 100;
    t.s = plot_width * 10.0 / t.S;
    return t;
}

QString Osc_Time_Base::Seconds_Text() const { return QLocale().toString(S / 1000.0, 'g', 3); }

std::vector<int> Osc_Time_Base::Grid_X(int plot_width) const
{
    std::vector<int> x;
    for (int i = 1; i <= 9; ++i)
        x.push_back(int(plot_width / 10.0 * i));
    return x;
}

Osc_Scales Osc_Scales::Clamped(const Osc_Geometry& g) const
{
    Osc_Scales c = *this;
    c.Max_mls = std::clamp(Max_mls, Mls_Min, Mls_Max);
    c.Max_RPM = std::clamp(Max_RPM, RPM_Min, RPM_Max);
    c.Max_Deg = std::clamp(Max_Deg, Deg_Min, Deg_Max);
    c.Max_Bar = std::clamp(Max_Bar, Bar_Min, Bar_Max);
    c.Max_Volt = std::clamp(Max_Volt, Volt_Min, Volt_Max);
    c.P = g.Clamp_P(P);
    return c;
}

Osc_Mapping::Osc_Mapping(const Osc_Geometry& g, const Osc_Scales& scales) : scales_(scales.Clamped(g))
{
    hp_ = g.Hp;
    // The plot splits into the temperature band (D - P divisions) above the voltage band (P
    // divisions). With Hp = 270, D = 18 and P = 5: ht_ = 195 and hv_ = 75.
    ht_ = int(double(g.Hp) / g.D * (g.D - scales_.P));
    hv_ = int(double(g.Hp) / g.D * scales_.P);
}

int Osc_Mapping::Y(int channel, int value) const
{
    // The product v * hp_ is taken in 64 bits. Values beyond full scale land above row 0, and
    // negative values land below Hp.
    const qint64 v = value;
    switch (Osc_Channel(channel)) {
    // With RPM 4000, a full scale of 8000 and Hp 270, the row is 270 - 135 = 135.
    case Osc_Channel::RPM: return hp_ - int(v * hp_ / scales_.Max_RPM);
    case Osc_Channel::Gas:
    case Osc_Channel::Petrol: return hp_ - int(v * hp_ / (scales_.Max_mls * 100));
    case Osc_Channel::Pressure: return hp_ - int(v * hp_ / scales_.Max_Bar);
    // AUX1 uses the upper band only. Zero sits at row ht_, the top of the voltage band.
    case Osc_Channel::AUX1: return ht_ - int(v * ht_ / scales_.Max_Deg);
    case Osc_Channel::Power:
    // The voltage channels rise from the plot's bottom through hv_ rows only.
    case Osc_Channel::Lambda: return hp_ - int(v * hv_ / scales_.Max_Volt);
    }
    return hp_;
}

std::vector<Osc_Scale_Label> Scale_Labels(const Osc_Geometry& g, const Osc_Scales& scales)
{
    const Osc_Scales sc = scales.Clamped(g);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const auto fixed = [&locale](double v, int decimals) { return locale.toString(v, 'f', decimals); };
    std::vector<Osc_Scale_Label> labels;
    const int D = g.D, P = sc.P;
    for (int i = 0; i <= D; ++i) {
        // Each label's top sits 6 pixels above its division line at Hp + 20 - 15i (the plot starts
        // at y = 20).
        const int y = g.Hp + 20 - 15 * i - 6;
        labels.push_back({1, y, fixed(double(i) * sc.Max_mls / D, 0), Osc_Injection_Colour});
        labels.push_back({24, y, fixed(double(i) * sc.Max_RPM / D, 0), Channel_Info(Osc_Channel::RPM).Colour});
        labels.push_back({g.W + 57, y, fixed(double(i) * sc.Max_Bar / (D * 100.0), 1),
                          Channel_Info(Osc_Channel::Pressure).Colour});
        if (i > P)
            labels.push_back({g.W + 94, y, fixed(double(i - P) * sc.Max_Deg / ((D - P) * 10.0), 0),
                              Channel_Info(Osc_Channel::AUX1).Colour});
        else
            labels.push_back({g.W + 94, y, fixed(double(i) * sc.Max_Volt / (P * 100.0), 1),
                              Channel_Info(Osc_Channel::Power).Colour});
    }
    return labels;
}
