/*
 * Relays bytes between TLS clients and a plain loopback server. The constructor makes the key,
 * certificate, CA file, context and listener in that order, and stops at the first failure with
 * _port still 0. acceptLoop then gives each client its own thread running serve, which completes
 * the handshake, connects to the back end and copies bytes both ways. All threads share the
 * context in State and watch _stop, so the destructor sets _stop and joins them before the context
 * goes away.
 */
#include "support/TlsFrontEnd.h"

#include "support/LoopbackSockets.h"
#include "support/TempDir.h"

#include <signal.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>

namespace testsupport {

// Keeps the OpenSSL type and the directory of the CA file out of the header. It is destroyed after
// the destructor's body has joined the threads that use ctx.
struct TlsFrontEnd::State {
    TempDir dir;
    SSL_CTX* ctx = nullptr;
    ~State()
    {
        if (ctx)
            SSL_CTX_free(ctx);
    }
};

namespace {

// The certificate is passed as both issuer and subject because it signs itself. The "hash" value
// is computed from its public key, so the key must be set before this is called.
bool addCertExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
    if (!ext)
        return false;
    // X509_add_ext stores a copy, so the extension is freed here whether or not it was added.
    const bool added = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return added;
}

// A self-signed P-256 certificate for localhost and 127.0.0.1, valid from an
// hour ago for a day.
X509* makeCertificate(EVP_PKEY* key)
{
    X509* cert = X509_new();
    if (!cert)
        return nullptr;
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the serial below 2^63, so it encodes in at most eight bytes
    // without a leading zero.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
    BN_free(bn);
    // The field counts from zero: 2 means version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("test front end"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    const bool extended = addCertExtension(cert, NID_basic_constraints, "critical,CA:TRUE")
        && addCertExtension(cert, NID_subject_key_identifier, "hash")
        && addCertExtension(cert, NID_subject_alt_name, "DNS:localhost,DNS:127.0.0.1,IP:127.0.0.1");
    // The signature covers all the fields, so signing comes last.
    if (!extended || X509_sign(cert, key, EVP_sha256()) == 0) {
        X509_free(cert);
        return nullptr;
    }
    return cert;
}

void setTimeouts(int fd, int seconds)
{
    // Bounds the blocking calls in serve. A client that stalls in the middle of a handshake or
    // record would otherwise hold its thread, and the destructor's join, without limit.
    timeval tv{seconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool sendAllTls(SSL* ssl, const char* data, size_t size)
{
    while (size > 0) {
        const int n = SSL_write(ssl, data, static_cast<int>(size));
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

TlsFrontEnd::TlsFrontEnd(uint16_t backendPort)
    : _backendPort(backendPort)
    , _state(new State())
{
    // OpenSSL writes to sockets without MSG_NOSIGNAL.
    ::signal(SIGPIPE, SIG_IGN);

    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = key ? makeCertificate(key) : nullptr;
    if (cert) {
        _caFile = _state->dir.path() + "front-end-ca.pem";
        FILE* out = std::fopen(_caFile.c_str(), "w");
        // The context is made only when the PEM file was written, since clients need that file to
        // trust the certificate.
        const bool written = out && PEM_write_X509(out, cert) == 1;
        if (out)
            std::fclose(out);
        _state->ctx = written ? SSL_CTX_new(TLS_server_method()) : nullptr;
        if (_state->ctx
            && (SSL_CTX_use_certificate(_state->ctx, cert) != 1 || SSL_CTX_use_PrivateKey(_state->ctx, key) != 1)) {
            SSL_CTX_free(_state->ctx);
            _state->ctx = nullptr;
        }
    }
    // The context holds its own references to both, and freeing null is allowed, so this serves
    // success and failure alike.
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!_state->ctx)
        return;

    uint16_t port = 0;
    _listenFd = listenLoopback(port);
    if (_listenFd < 0)
        return;
    _port = port;
    _acceptThread = std::thread(&TlsFrontEnd::acceptLoop, this);
}

TlsFrontEnd::~TlsFrontEnd()
{
    // The accept thread is joined first: it alone adds to _connections, so the vector can then be
    // walked without the mutex.
    _stop = true;
    if (_acceptThread.joinable())
        _acceptThread.join();
    for (std::thread& t : _connections)
        t.join();
    if (_listenFd >= 0)
        ::close(_listenFd);
}

void TlsFrontEnd::acceptLoop()
{
    while (!_stop) {
        const int fd = acceptWithin(_listenFd, 20);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(_connectionsMutex);
        _connections.emplace_back(&TlsFrontEnd::serve, this, fd);
    }
}

void TlsFrontEnd::serve(int clientFd)
{
    setTimeouts(clientFd, 5);
    SSL* ssl = SSL_new(_state->ctx);
    SSL_set_fd(ssl, clientFd);
    int backFd = -1;
    if (SSL_accept(ssl) != 1) {
        ++_handshakeFailures;
        ERR_clear_error();
    } else {
        ++_handshakes;
        backFd = connectLoopback(_backendPort);
    }
    char buffer[16384];
    while (backFd >= 0 && !_stop) {
        // Bytes OpenSSL has already decrypted no longer show up in a poll of the socket, so they
        // are asked for first.
        bool tlsReadable = SSL_pending(ssl) > 0;
        bool backReadable = false;
        if (!tlsReadable) {
            pollfd p[2] = {{clientFd, POLLIN, 0}, {backFd, POLLIN, 0}};
            // A quiet 20 ms leads back to the loop condition, which is how an idle connection
            // notices _stop.
            if (::poll(p, 2, 20) <= 0)
                continue;
            // Hang-ups and errors count as readable so that the read below runs and reports the
            // end.
            tlsReadable = (p[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
            backReadable = (p[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        }
        if (tlsReadable) {
            const int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0 || !sendAll(backFd, buffer, static_cast<size_t>(n)))
                break;
        }
        if (backReadable) {
            const ssize_t n = ::recv(backFd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                // Tells the client that the stream ended properly, not by a cut connection.
                SSL_shutdown(ssl);
                break;
            }
            if (!sendAllTls(ssl, buffer, static_cast<size_t>(n)))
                break;
        }
    }
    ERR_clear_error();
    // SSL_set_fd does not hand over the descriptor, so freeing the SSL leaves it open and it is
    // closed separately.
    SSL_free(ssl);
    ::close(clientFd);
    if (backFd >= 0)
        ::close(backFd);
}

} // namespace testsupport
