#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

struct Sim_Ecu_Store;

// The car's petrol injection as the simulated ECU finds it when the
// service byte asks (bit 0), and the data-saved flags it raises: once it
// has stored its finding, and, if asked to, some time after a
// configuration write.
class Sim_Inject
{
public:
    enum class Type { Sequential, Non_Sequential, Mono };

    struct Settings
    {
        Type Car_Injection = Type::Sequential;
        // Time the ECU needs to find the type after the request.
        int Detect_Ms = 4000;
        // Fault: the ECU starts looking but never stores a finding.
        bool Never_Answers = false;
        // After a configuration write the data-saved flag rises this late;
        // negative: a write raises no flag.
        int Write_Saved_Delay_Ms = -1;
    };

    // The flag stays up this long, as after any other save.
    static constexpr int Saved_Flag_Ms = 1000;
    // Bits of the 'A' parameter's wire value.
    static constexpr quint16 No_Sequent_Bit = 0x2000;
    static constexpr quint16 Mono_Bit = 0x0400;

    const Settings& Get_Settings() const { return settings_; }
    void Set_Settings(const Settings& settings) { settings_ = settings; }

    // Service byte received: bit 0 starts a search, its absence ends one.
    void Service(quint16 bits, qint64 now_ms);
    void Configuration_Written(qint64 now_ms);
    // Stores a finding that is due into the ECU's configuration.
    void Advance_To(qint64 now_ms, Sim_Ecu_Store& store);
    bool Saved_Flag(qint64 now_ms) const;
    bool Searching() const { return search_start_ms_.has_value(); }
    int Findings_Stored() const { return findings_; }

    // The type stored in a configuration wire value 'A'.
    static Type Type_Of(quint16 a_value);
    static quint16 With_Type(quint16 a_value, Type type);
    // "sequential", "non-sequential", "mono"; nullopt for any other text.
    static std::optional<Type> Parse(const QString& text);

private:
    void Raise_Flag(qint64 from_ms);

    Settings settings_;
    std::optional<qint64> search_start_ms_;
    qint64 flag_from_ms_ = -1;
    qint64 flag_until_ms_ = -1;
    int findings_ = 0;
};
