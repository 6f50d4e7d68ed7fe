/*
 * Builds a throwaway certificate authority and signs server certificates with it through OpenSSL.
 * The constructor makes the authority's key and self-signed certificate and writes only the
 * certificate to the folder; the key stays in memory, where Issue signs with it. Both build a
 * certificate in the same order: key, base fields, issuer, extensions, signature, PEM file. The
 * signature comes after the fields because it covers them. The serial counter is shared, so the
 * authority takes 1 and issued certificates count up from 2.
 */
#include "platform/testsupport/tls/TestPki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <cstdio>
#include <stdexcept>

namespace ZkTest {

namespace {

EVP_PKEY* PkiNewKey()
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key)
        throw std::runtime_error("TestPki: cannot make a key");
    return key;
}

void PkiWritePem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("TestPki: cannot write " + path.string());
    // A non-null cert decides what is written and key is then ignored; otherwise the private key
    // goes out unencrypted, as no cipher is given.
    const bool ok = cert ? PEM_write_X509(f, cert) == 1 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(f);
    if (!ok)
        throw std::runtime_error("TestPki: cannot write " + path.string());
}

void PkiAddExtension(X509* cert, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Some values are computed from these certificates: "hash" digests the subject's public key
    // and "keyid:always" copies the issuer's key identifier. So the public key must be set first,
    // and the authority needs its own identifier before it issues.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext)
        throw std::runtime_error("TestPki: bad extension " + value);
    // The certificate keeps its own copy, so the extension is freed here; -1 appends it at the
    // end.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

bool PkiIsAddress(const std::string& name)
{
    unsigned char buffer[16];
    return inet_pton(AF_INET, name.c_str(), buffer) == 1 || inet_pton(AF_INET6, name.c_str(), buffer) == 1;
}

X509* PkiNewCertificate(long serial, const std::string& commonName, EVP_PKEY* key, bool expired)
{
    X509* cert = X509_new();
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    if (expired) {
        // The window runs from 30 days ago to one day ago, so it is well formed and only its end
        // has passed.
        X509_gmtime_adj(X509_getm_notBefore(cert), -30L * 24 * 3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), -24L * 3600);
    } else {
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 30L * 24 * 3600);
    }
    X509_set_pubkey(cert, key);
    X509_NAME* subject = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    return cert;
}

}  // namespace

struct TestPki::Keys {
    EVP_PKEY* caKey = nullptr;
    X509* caCert = nullptr;
    ~Keys()
    {
        X509_free(caCert);
        EVP_PKEY_free(caKey);
    }
};

TestPki::TestPki(const std::filesystem::path& folder, const std::string& name)
    : m_keys(std::make_unique<Keys>()), m_folder(folder)
{
    m_keys->caKey = PkiNewKey();
    X509* ca = PkiNewCertificate(m_serial++, name, m_keys->caKey, false);
    // Handed to m_keys before the steps that can throw, so a failing constructor still frees it.
    m_keys->caCert = ca;
    X509_set_issuer_name(ca, X509_get_subject_name(ca));
    PkiAddExtension(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
    PkiAddExtension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
    PkiAddExtension(ca, ca, NID_subject_key_identifier, "hash");
    if (X509_sign(ca, m_keys->caKey, EVP_sha256()) == 0)
        throw std::runtime_error("TestPki: cannot sign the authority");
    // "Zk Test CA" becomes Zk_Test_CA.pem. Authorities sharing a folder need names that still
    // differ after this replacement, or the later one overwrites the file.
    std::string file = name;
    for (char& c : file)
        if (c == ' ' || c == '/')
            c = '_';
    m_caFile = m_folder / (file + ".pem");
    PkiWritePem(m_caFile, ca, nullptr);
}

// Defined here because unique_ptr can delete Keys only where the type is complete.
TestPki::~TestPki() = default;

IssuedCertificate TestPki::Issue(const std::string& stem, const std::vector<std::string>& names, bool expired)
{
    if (names.empty())
        throw std::invalid_argument("TestPki: a certificate needs a name");
    EVP_PKEY* key = PkiNewKey();
    X509* cert = PkiNewCertificate(m_serial++, names.front(), key, expired);
    X509_set_issuer_name(cert, X509_get_subject_name(m_keys->caCert));
    std::string alt;
    for (const std::string& n : names)
        alt += (alt.empty() ? "" : ",") + std::string(PkiIsAddress(n) ? "IP:" : "DNS:") + n;
    PkiAddExtension(cert, m_keys->caCert, NID_subject_alt_name, alt);
    PkiAddExtension(cert, m_keys->caCert, NID_basic_constraints, "critical,CA:FALSE");
    PkiAddExtension(cert, m_keys->caCert, NID_ext_key_usage, "serverAuth");
    PkiAddExtension(cert, m_keys->caCert, NID_authority_key_identifier, "keyid:always");
    // A failure is only noted at first, so that the certificate and key are freed before the throw
    // and no file is written.
    const bool signedOk = X509_sign(cert, m_keys->caKey, EVP_sha256()) != 0;
    IssuedCertificate issued{m_folder / (stem + ".crt"), m_folder / (stem + ".key")};
    if (signedOk) {
        PkiWritePem(issued.certificate, cert, nullptr);
        PkiWritePem(issued.key, nullptr, key);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!signedOk)
        throw std::runtime_error("TestPki: cannot sign " + stem);
    return issued;
}

}  // namespace ZkTest
