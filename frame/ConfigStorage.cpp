#include "frame/ConfigStorage.h"

#include "frame/ErrorReporting.h"
#include "frame/State.h"
#include "platform/Database.h"

namespace velpo {

namespace {
const QString Table = QString::fromLatin1(ConfigTable);
const QString ColMode = QStringLiteral("ModalitàFunzionamento");
const QString ColSelect = QStringLiteral("TastoScelta");
const QString ColScan = QStringLiteral("TastoScansione");
const QString ColInversion = QStringLiteral("TipoInversioneScansione");
const QString ColLatency = QStringLiteral("TempoLatenzaScansione");

Database& configDb() {
    if (!S.ConfigDatabase || !S.ConfigDatabase->isOpen())
        throw VbError(dberr::ObjectClosed, QStringLiteral("Il database di configurazione non è aperto."));
    return *S.ConfigDatabase;
}
}  // namespace

void ReadGeneralConfiguration() {
    Recordset rs = Recordset::table(configDb(), Table);
    // A field that holds Null is reported (in the section of the caller) and then taken as a
    // value outside its domain: its installation default.
    const auto field = [&rs](const QString& column, auto read) -> i32 {
        try {
            return read(column);
        } catch (const VbError& e) {
            if (e.number() != dberr::InvalidUseOfNull) throw;
            ReportError(e);
            return 0;
        }
    };
    const i16 mode = i16(field(ColMode, [&rs](const QString& c) { return rs.fieldShort(c); }));
    const i16 select = i16(field(ColSelect, [&rs](const QString& c) { return rs.fieldShort(c); }));
    const i16 scan = i16(field(ColScan, [&rs](const QString& c) { return rs.fieldShort(c); }));
    const i16 inversion = i16(field(ColInversion, [&rs](const QString& c) { return rs.fieldShort(c); }));
    const i32 latency = field(ColLatency, [&rs](const QString& c) { return rs.fieldInt(c); });
    rs.Close();
    // A value outside its domain would leave every switch dead: take the default for it.
    const GeneralConfiguration d = InstallationDefaults;
    S.OperatingMode = (mode >= 1 && mode <= 4) ? mode : i16(d.operatingMode);
    const bool pairOk = (select == 1 && scan == 2) || (select == 2 && scan == 1);
    S.SelectKey = pairOk ? select : i16(d.selectKey);
    S.ScanKey = pairOk ? scan : i16(d.scanKey);
    S.ScanInversionMode = (inversion == 1 || inversion == 2) ? inversion : i16(d.inversionMode);
    // A positive pace is used as stored, also outside what the settings screen accepts.
    S.ScanLatencyMs = latency >= 1 ? latency : d.latencyMs;
}

void SaveGeneralConfiguration() {
    try {
        Recordset rs = Recordset::table(configDb(), Table);
        rs.Edit();
        rs.setField(ColMode, int(S.OperatingMode));
        rs.setField(ColSelect, int(S.SelectKey));
        rs.setField(ColScan, int(S.ScanKey));
        rs.setField(ColLatency, int(S.ScanLatencyMs));
        rs.setField(ColInversion, int(S.ScanInversionMode));
        rs.Update();
        rs.Close();
    } catch (const ProgramEnding&) {
        throw;
    } catch (...) {
        ReportError(currentError(std::current_exception()));
    }
}

}  // namespace velpo
