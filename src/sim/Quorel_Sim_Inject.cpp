/*
 * Runs the injection-type search started by the service byte: Service records when bit 0 first
 * appears, Advance_To writes the configured type into parameter 'A' once Detect_Ms has passed, and
 * each stored finding or configured write delay opens a Saved_Flag_Ms data-saved window.
 */
#include "sim/Quorel_Sim_Inject.h"

#include "sim/Quorel_Sim_Store.h"

void Sim_Inject::Service(quint16 bits, qint64 now_ms)
{
    if (!(bits & 0x01))
        search_start_ms_.reset();
    else if (!search_start_ms_)
        search_start_ms_ = now_ms;
}

void Sim_Inject::Configuration_Written(qint64 now_ms)
{
    if (settings_.Write_Saved_Delay_Ms >= 0)
        Raise_Flag(now_ms + settings_.Write_Saved_Delay_Ms);
}

void Sim_Inject::Advance_To(qint64 now_ms, Sim_Ecu_Store& store)
{
    if (!search_start_ms_ || settings_.Never_Answers)
        return;
    // Negative detect times count as zero; the flag starts at the due time, not at now_ms, so a
    // late call still reports the window where it belongs.
    const qint64 found_ms = *search_start_ms_ + qMax(0, settings_.Detect_Ms);
    if (now_ms < found_ms)
        return;
    quint16& a = store.Parameters['A'];
    a = With_Type(a, settings_.Car_Injection);
    search_start_ms_.reset();
    ++findings_;
    Raise_Flag(found_ms);
}

bool Sim_Inject::Saved_Flag(qint64 now_ms) const { return now_ms >= flag_from_ms_ && now_ms < flag_until_ms_; }

void Sim_Inject::Raise_Flag(qint64 from_ms)
{
    flag_from_ms_ = from_ms;
    flag_until_ms_ = from_ms + Saved_Flag_Ms;
}

Sim_Inject::Type Sim_Inject::Type_Of(quint16 a_value)
{
    if (a_value & Mono_Bit)
        return Type::Mono;
    return (a_value & No_Sequent_Bit) ? Type::Non_Sequential : Type::Sequential;
}

quint16 Sim_Inject::With_Type(quint16 a_value, Type type)
{
    a_value &= quint16(~(Mono_Bit | No_Sequent_Bit));
    if (type == Type::Mono)
        a_value |= Mono_Bit;
    else if (type == Type::Non_Sequential)
        a_value |= No_Sequent_Bit;
    return a_value;
}

std::optional<Sim_Inject::Type> Sim_Inject::Parse(const QString& text)
{
    if (text == QLatin1String("sequential"))
        return Type::Sequential;
    if (text == QLatin1String("non-sequential"))
        return Type::Non_Sequential;
    if (text == QLatin1String("mono"))
        return Type::Mono;
    return std::nullopt;
}
