/*
 * Serves canned answers over TLS from one background thread, with certificates generated in memory
 * for the run. The test thread fills a table of answers by request target, and the server thread
 * looks each request up and records its target, so both go through one mutex. Connections are
 * handled one after another, each carrying a single request. Construction loads the certificates
 * before it starts the thread, and destruction ends the thread before the shared state is
 * released.
 */
#include "shell/update/test_https_server.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <utility>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <stdexcept>

namespace tolvane::testing {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

std::string pem_of(X509* certificate) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, certificate);
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  // The memory BIO owns these bytes and they carry no terminating zero, so they are copied by
  // length before the BIO is freed.
  std::string text(data, static_cast<size_t>(length));
  BIO_free(bio);
  return text;
}

std::string pem_of(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  // The null cipher leaves the key unencrypted, so it can be loaded without a passphrase.
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<size_t>(length));
  BIO_free(bio);
  return text;
}

void add_extension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension) throw std::runtime_error("bad certificate extension");
  // X509_add_ext stores its own copy, so the extension made here must still be freed. The -1
  // appends it.
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

// With a null issuer the result is a self-signed authority, otherwise a server certificate signed
// by issuer_key. The caller owns the returned certificate.
X509* make_certificate(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key, long serial) {
  X509* certificate = X509_new();
  // The version field counts from zero, so 2 means X.509 version 3, which extensions require.
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
  // Valid from one hour ago until 24 hours from now, so a small clock difference does not make it
  // "not yet valid".
  X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
  X509_set_pubkey(certificate, key);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  // The subject must already be filled in here, because a self-signed certificate copies it as its
  // issuer.
  X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : name);
  X509* signer = issuer ? issuer : certificate;
  if (issuer) {
    add_extension(certificate, signer, NID_basic_constraints, "critical,CA:FALSE");
    // Clients connect by address, and an address is matched against the IP entry rather than a DNS
    // one.
    add_extension(certificate, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  } else {
    add_extension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  }
  // Signing comes last because the signature covers every field and extension set above.
  X509_sign(certificate, issuer_key ? issuer_key : key, EVP_sha256());
  return certificate;
}

}  // namespace

TestCertificates make_test_certificates() {
  EVP_PKEY* ca_key = EVP_EC_gen("P-256");
  EVP_PKEY* server_key = EVP_EC_gen("P-256");
  // The authority comes first, since its name and key are needed to issue the server certificate.
  X509* ca = make_certificate(ca_key, "TOLVANE test authority", nullptr, nullptr, 1);
  X509* server = make_certificate(server_key, "127.0.0.1", ca, ca_key, 2);
  TestCertificates certificates{pem_of(ca), pem_of(server), pem_of(server_key)};
  X509_free(server);
  X509_free(ca);
  EVP_PKEY_free(server_key);
  EVP_PKEY_free(ca_key);
  return certificates;
}

// The acceptor is declared after io because it is built from it. Port 0 lets the system pick a
// free port, and the socket is already listening once this object exists.
struct TestHttpsServer::Impl {
  asio::io_context io;
  asio::ssl::context tls{asio::ssl::context::tls_server};
  tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::address_v4::loopback(), 0)};
  std::mutex mutex;
  std::map<std::string, TestAnswer> answers;
  std::string last_target;
  std::thread thread;
  std::atomic<bool> stopping{false};

  // Answers one request on one connection. A failed handshake or read just drops the connection,
  // and the loop goes on to the next.
  void serve(tcp::socket socket) {
    boost::system::error_code error;
    asio::ssl::stream<tcp::socket> stream(std::move(socket), tls);
    stream.handshake(asio::ssl::stream_base::server, error);
    if (error) return;
    boost::beast::flat_buffer buffer;
    http::request<http::empty_body> request;
    http::read(stream, buffer, request, error);
    if (error) return;
    TestAnswer answer{404, "not found", "text/plain"};
    {
      // The answer is copied under the lock, so slow network writes never hold up the test thread.
      std::lock_guard lock(mutex);
      // The target includes the query string, so a table key must contain it too.
      last_target = std::string(request.target());
      if (auto found = answers.find(last_target); found != answers.end()) answer = found->second;
    }
    if (answer.cut_after > 0) {
      // The header is written by hand because it must announce more than is sent. A 102400-byte
      // body with cut_after 1000 announces 102400 and sends 1000. This branch sends status 200
      // whatever answer.status holds.
      const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + answer.content_type +
                               "\r\nContent-Length: " + std::to_string(answer.body.size()) + "\r\n\r\n";
      asio::write(stream, asio::buffer(head + answer.body.substr(0, answer.cut_after)), error);
      // Closing the TCP socket without a TLS shutdown makes the client see a broken transfer.
      stream.next_layer().close(error);
      return;
    }
    http::response<http::string_body> response{static_cast<http::status>(answer.status), 11};
    response.set(http::field::content_type, answer.content_type);
    response.body() = answer.body;
    response.keep_alive(false);
    // Sets Content-Length from the body, so it has to follow the body assignment.
    response.prepare_payload();
    http::write(stream, response, error);
    stream.shutdown(error);
  }

  void accept_loop() {
    for (;;) {
      boost::system::error_code error;
      tcp::socket socket(io);
      acceptor.accept(socket, error);
      // The flag is tested after accept returns, so the connection made only to wake the loop is
      // not served.
      if (error || stopping) return;
      serve(std::move(socket));
    }
  }
};

TestHttpsServer::TestHttpsServer(const TestCertificates& certificates) : impl_(std::make_unique<Impl>()) {
  impl_->tls.use_certificate_chain(asio::buffer(certificates.server_cert_pem));
  impl_->tls.use_private_key(asio::buffer(certificates.server_key_pem), asio::ssl::context::pem);
  // The raw pointer stays valid because the destructor joins the thread before impl_ is destroyed.
  impl_->thread = std::thread([impl = impl_.get()] { impl->accept_loop(); });
}

TestHttpsServer::~TestHttpsServer() {
  // A blocking accept does not wake when the acceptor closes: connect once to end it.
  impl_->stopping = true;
  boost::system::error_code ignored;
  asio::io_context io;
  tcp::socket wake(io);
  // The flag is set before connecting. In the other order the loop could enter serve and wait for
  // a handshake that this socket never starts.
  wake.connect(impl_->acceptor.local_endpoint(), ignored);
  impl_->thread.join();
}

// A later answer for the same target replaces the earlier one, which lets a test override part of
// what it has published.
void TestHttpsServer::answer(const std::string& target, TestAnswer answer) {
  std::lock_guard lock(impl_->mutex);
  impl_->answers[target] = std::move(answer);
}

std::string TestHttpsServer::url(const std::string& target) const {
  return "https://127.0.0.1:" + std::to_string(impl_->acceptor.local_endpoint().port()) + target;
}

std::string TestHttpsServer::last_target() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->last_target;
}

}  // namespace tolvane::testing
