#pragma once
// The drawing environment's tests: a fresh installation whose drawing folder " Animali " (code 7)
// is stored and active, scanning with a second's latency, and the environment opened in the
// operating mode each test needs.
#include "drawing/AmbienteDisegno.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "support/AppFixture.h"

namespace velpo::test {

inline AmbienteDisegno* env() { return AmbienteDisegno::instance(); }

class EnvironmentFixture : public AppFixture {
protected:
    // Installs, opens the databases and makes the stored folder " Animali " (7) the active one,
    // with a scan latency of 1000 ms.
    void installWithAnimaliActive() {
        install();
        openDatabases();
        S.DrawingsDatabase->exec("INSERT INTO CartelleDisegni (CodiceCartella, NomeCartella) VALUES (7, ' Animali ')");
        S.ActiveFolderCode = 7;
        S.ActiveFolderName = " Animali ";
        useSwitches({.latencyMs = 1000});
    }
    // The drawing environment open in the operating mode.
    void open(int mode) {
        S.OperatingMode = i16(mode);
        openEnvironment();
        ASSERT_TRUE(env());
    }
};

}  // namespace velpo::test
