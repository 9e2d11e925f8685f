/*
 * Checks how HttpClient treats a TLS server whose certificate no public authority has signed. Each
 * test builds a fresh key and certificate, writes the certificate to a temporary PEM file and
 * starts a local HTTPS server with the same pair. A test then picks the client options and host
 * name, and fetch() sends one request and drains the queue until the answer arrives. The three
 * cases differ only in whether the PEM file is given as CA bundle and which host name is asked
 * for.
 */
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/base/main_thread_queue.h"
#include "engine/net/http_client.h"
#include "tests/engine/net/net_test_support.h"

namespace engine {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};

// A self-signed certificate for 127.0.0.1 (and nothing else), made fresh for
// each test run.
struct SelfSigned {
  std::unique_ptr<EVP_PKEY, KeyFree> key;
  std::unique_ptr<X509, CertFree> cert;
  std::string pem;

  SelfSigned() {
    key.reset(EVP_EC_gen("P-256"));
    if (!key) throw std::runtime_error("key generation failed");
    cert.reset(X509_new());
    X509* c = cert.get();
    // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), 1);
    // Valid from an hour ago to a day ahead, so small clock differences don't matter.
    X509_gmtime_adj(X509_getm_notBefore(c), -60 * 60);
    X509_gmtime_adj(X509_getm_notAfter(c), 24 * 60 * 60);
    X509_set_pubkey(c, key.get());
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer equal to subject makes the certificate self-issued, so it can serve as its own CA in
    // a bundle.
    X509_set_issuer_name(c, name);
    addExtension(NID_basic_constraints, "critical,CA:TRUE");
    addExtension(NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(NID_subject_alt_name, "IP:127.0.0.1");
    // Signing comes last because the signature covers every field and extension set above.
    if (X509_sign(c, key.get(), EVP_sha256()) == 0) throw std::runtime_error("signing failed");

    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), c);
    char* data = nullptr;
    // `data` points into the BIO's own buffer and has no terminating NUL, hence the copy by size
    // while the BIO is alive.
    long size = BIO_get_mem_data(bio.get(), &data);
    pem.assign(data, static_cast<size_t>(size));
  }

  void addExtension(int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) throw std::runtime_error("bad certificate extension");
    // X509_add_ext stores a copy (-1 appends it), so the extension made here must still be freed.
    X509_add_ext(cert.get(), extension, -1);
    X509_EXTENSION_free(extension);
  }
};

class HttpClientTlsTest : public ::testing::Test {
 protected:
  HttpClientTlsTest() {
    bundlePath = std::filesystem::path(::testing::TempDir()) /
                 ("ink_net_ca_" + std::to_string(::getpid()) + ".pem");
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // test body reads it.
    std::ofstream(bundlePath) << identity.pem;
  }
  ~HttpClientTlsTest() override { std::filesystem::remove(bundlePath); }

  static std::unique_ptr<httplib::Server> makeServer(const SelfSigned& identity) {
    auto server = std::make_unique<httplib::SSLServer>(identity.cert.get(), identity.key.get());
    if (!server->is_valid()) throw std::runtime_error("TLS server setup failed");
    server->Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("over tls", "text/plain");
    });
    return server;
  }

  // If no answer comes before the deadline, the test is marked failed and a default response is
  // returned instead of reading an empty optional.
  HttpResponse fetch(HttpClientOptions options, const std::string& host) {
    HttpClient client(queue, std::move(options));
    HttpRequest request;
    request.url = "https://" + host + ":" + std::to_string(server.port()) + "/hello";
    std::optional<HttpResponse> out;
    client.send(std::move(request), [&](HttpResponse r) { out = std::move(r); });
    EXPECT_TRUE(nettest::drainUntil(*queue, [&] { return out.has_value(); })) << "no answer";
    return out.value_or(HttpResponse{});
  }

  SelfSigned identity;
  std::filesystem::path bundlePath;
  std::shared_ptr<MainThreadQueue> queue = std::make_shared<MainThreadQueue>();
  // Must stay declared after `identity`: makeServer() reads it, and reverse destruction stops the
  // server before the key and certificate are freed.
  nettest::ServerThread server{makeServer(identity)};
};

TEST_F(HttpClientTlsTest, SelfSignedServerIsRejectedByDefault) {
  // The address matches the certificate, so the missing trust is what gets it rejected.
  HttpResponse r = fetch({}, "127.0.0.1");
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.body.empty());
}

TEST_F(HttpClientTlsTest, SelfSignedServerIsAcceptedWithItsCertificateAsBundle) {
  HttpClientOptions options;
  options.caBundlePath = bundlePath.string();
  HttpResponse r = fetch(options, "127.0.0.1");
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "over tls");
}

TEST_F(HttpClientTlsTest, HostNameIsVerifiedEvenWithATrustedBundle) {
  HttpClientOptions options;
  options.caBundlePath = bundlePath.string();
  HttpResponse r = fetch(options, "localhost");  // the certificate names only 127.0.0.1
  EXPECT_FALSE(r.ok());
  // Requiring "certificate" in the error keeps a plain connection failure from passing as a host
  // name mismatch.
  EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;
  EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace engine
