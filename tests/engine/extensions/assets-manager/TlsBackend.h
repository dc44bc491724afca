#pragma once

// One https front end for the whole test process, with a loopback server
// behind it. The downloader trusts its authority through VEVED_TLS_CA_FILE,
// named in a settings file before any setting is read; one authority per
// process, as the transfer library may keep a store it loaded.

#include "support/HttpTestServer.h"

#include <string>

namespace hotupdatetest {

// The server behind the front end; its routes answer https requests.
testsupport::HttpTestServer& tlsServer();
// "https://127.0.0.1:PORT"
std::string tlsOrigin();

} // namespace hotupdatetest
