#pragma once

#include "support/HttpTestServer.h"
#include "support/TempDir.h"
#include "support/TlsFrontEnd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace testsupport {

// A loopback HTTP server behind a TLS front end for a whole test process,
// with the settings file naming the front end's CA (VEVED_TLS_CA_FILE).
// Register once: ::testing::AddGlobalTestEnvironment(new TlsEnvironment).
class TlsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        server = std::make_unique<HttpTestServer>();
        tls = std::make_unique<TlsFrontEnd>(static_cast<uint16_t>(server->port()));
        ASSERT_TRUE(tls->ok());
        dir = std::make_unique<TempDir>();
        const std::string settings = dir->write("settings.txt", "VEVED_TLS_CA_FILE=" + tls->caFile() + "\n");
        ::setenv("VEVED_SETTINGS_FILE", settings.c_str(), 1);
    }
    void TearDown() override
    {
        tls.reset();
        server.reset();
        dir.reset();
    }
    std::unique_ptr<HttpTestServer> server;
    std::unique_ptr<TlsFrontEnd> tls;
    std::unique_ptr<TempDir> dir;
};

} // namespace testsupport
