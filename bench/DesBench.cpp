// DesCipher::decrypt of a 1 MiB response body against OpenSSL's DES-ECB
// (legacy provider, no padding) decrypting the same bytes, both with the
// key schedule built once per call.

#include "scripting/lua-bindings/modules/cc/network/DesCipher.h"

#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <random>
#include <string>

namespace {

// Both benchmarks decrypt the same pseudo-random body with the same key and report bytes per
// second over kBodySize, so their rates compare directly. The size is 1,048,576 bytes, or 131,072
// whole DES blocks of 8 bytes; it must stay a multiple of 8, because the OpenSSL side turns
// padding off.
constexpr size_t kBodySize = 1 << 20;

const std::string& body()
{
    static const std::string bytes = [] {
        std::string s(kBodySize, '\0');
        // The fixed seed gives the same bytes on every run.
        std::mt19937 rng(11);
        for (char& c : s)
            c = static_cast<char>(rng() & 0xFF);
        return s;
    }();
    return bytes;
}

void BM_DesCipherDecrypt(benchmark::State& state)
{
    const veved2d::DesCipher cipher;
    const std::string& key = veved2d::responseDecryptionKey();
    for (auto _ : state) {
        std::string out = cipher.decrypt(body(), key);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBodySize));
}
BENCHMARK(BM_DesCipherDecrypt);

void BM_OpenSslDesEcbDecrypt(benchmark::State& state)
{
    // OpenSSL keeps single DES in its legacy provider. Loading a provider explicitly stops the
    // default one from being loaded automatically, so that is loaded as well.
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER* fallback = OSSL_PROVIDER_load(nullptr, "default");
    EVP_CIPHER* des = EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr);
    if (!des) {
        state.SkipWithError("DES-ECB is not available");
    } else {
        const std::string& key = veved2d::responseDecryptionKey();
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        for (auto _ : state) {
            // The output string per call, as decrypt returns one.
            std::string out(kBodySize, '\0');
            int length = 0;
            int tail = 0;
            // Inside the loop on purpose: this sets up the key again for each body, as decrypt is
            // handed the key on each call.
            EVP_DecryptInit_ex(ctx, des, nullptr, reinterpret_cast<const unsigned char*>(key.data()), nullptr);
            EVP_CIPHER_CTX_set_padding(ctx, 0);
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(&out[0]), &length,
                              reinterpret_cast<const unsigned char*>(body().data()), static_cast<int>(kBodySize));
            // With whole blocks and no padding, the update has already written everything, so this
            // adds no bytes.
            EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(&out[0]) + length, &tail);
            benchmark::DoNotOptimize(out.data());
        }
        EVP_CIPHER_CTX_free(ctx);
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBodySize));
    }
    // The cipher was fetched from a provider, so it is freed before the providers are unloaded.
    EVP_CIPHER_free(des);
    if (fallback)
        OSSL_PROVIDER_unload(fallback);
    if (legacy)
        OSSL_PROVIDER_unload(legacy);
}
BENCHMARK(BM_OpenSslDesEcbDecrypt);

} // namespace

BENCHMARK_MAIN();
