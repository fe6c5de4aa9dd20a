// Oscilloscope recordings: windows read from a device at any position, the
// samples mapped onto the plot and shown as values, and the CSV text.
#include "Fuzz_Input.h"

#include "scope/Quorel_Osc_CSV.h"
#include "scope/Quorel_Osc_File.h"
#include "scope/Quorel_Osc_Geometry.h"
#include "scope/Quorel_Osc_Trace.h"

#include <QBuffer>

// Reads the settings off the front of the input: two words for the plot size, a byte for the time
// base step, the scale maxima, and a word for the first sample; the rest is the recording.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_Input input(data, size);
    // Word gives 0..65535, so the width is 100..2099 and the height 100..1599.
    const int width = 100 + input.Word() % 2000;
    const int height = 100 + input.Word() % 1500;
    const int step = Osc_Time_Base::Position_Min + input.Byte() % Osc_Time_Base::Position_Max;
    Osc_Scales scales;
    // The cast to a signed byte gives -128..127, so negative maxima are also tried.
    scales.Max_mls = int(std::int8_t(input.Byte()));
    scales.Max_RPM = input.Word() * 4 - 100;
    scales.Max_Deg = input.Word() - 50;
    scales.Max_Bar = input.Word();
    scales.Max_Volt = input.Word() - 50;
    scales.P = int(std::int8_t(input.Byte()));
    // The first sample ranges from -16 to 65519, so windows before the file's start are read too.
    const qint64 first = qint64(input.Word()) - 16;
    QByteArray bytes = input.Rest();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    const Osc_Geometry geometry = Osc_Geometry::From_Image(width, height);
    const Osc_Time_Base time = Osc_Time_Base::Of(step, geometry.W);
    const Osc_Scales clamped = scales.Clamped(geometry);
    std::vector<Osc_Sample> window;
    FUZZ_CHECK(Osc_Read_Window(buffer, first, time.C + 1, window));
    FUZZ_CHECK(qint64(window.size()) <= qint64(time.C) + 1);
    // Only complete samples count; trailing bytes shorter than Osc_Sample::Bytes are left out.
    const qint64 whole = bytes.size() / Osc_Sample::Bytes;
    // For a non-negative start, the window holds the smaller of C + 1 and what is left, and none
    // past the end: with whole 10, first 8 and C + 1 = 5 it holds 2.
    FUZZ_CHECK(first < 0 || qint64(window.size()) == std::max<qint64>(0, std::min<qint64>(time.C + 1, whole - first)));

    Osc_Trace trace;
    trace.Reset(geometry, clamped, time.C);
    for (const Osc_Sample& sample : window) {
        trace.Add(sample);
        for (int c = 0; c < Osc_Channel_Count; ++c) {
            const int y = trace.Y(c, trace.Last());
            (void)y;
            (void)Channel_Text(c, sample);
            (void)Channel_Text(c, sample, true);
        }
        (void)time.X_Of(trace.Last(), trace.First());
    }
    (void)Osc_Plausible_Count(window);
    (void)Scale_Labels(geometry, clamped);

    // The whole file as the export reads it.
    std::vector<Osc_Sample> all;
    // The export reads from sample 0 and asks for exactly the whole count.
    FUZZ_CHECK(Osc_Read_Window(buffer, 0, whole, all));
    FUZZ_CHECK(qint64(all.size()) == whole);
    const QByteArray csv = Osc_CSV_Text(std::vector<std::vector<Osc_Sample>>{all, window});
    // The text has one line more than the longer of the two series: all of 10 and window of 3 give
    // 11 newlines.
    FUZZ_CHECK(csv.count('\n') == 1 + qsizetype(std::max(all.size(), window.size())));
    return 0;
}
