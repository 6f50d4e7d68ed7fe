/*
 * Encrypts and decrypts with RC4 under the MD5 digest of the caller's key, through OpenSSL. init
 * must succeed first: it stores the digest in m_sessionKey, and Run refuses to work without it.
 * Both directions share Run, since RC4 combines the data with a key stream by XOR and a second
 * pass restores it. Rc4Library holds the algorithms for the whole process.
 */
#include "report/crypto/WinAPICrypto.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>

Crypto::~Crypto() = default;

CryptoFactory::~CryptoFactory() = default;

namespace {

// RC4 and MD5 come from a library context of our own with the default and
// the legacy provider loaded, so the rest of the process keeps OpenSSL's
// usual configuration.
class Rc4Library {
public:
    Rc4Library()
    {
        m_pContext = OSSL_LIB_CTX_new();
        if (!m_pContext)
            return;
        // Loading a provider explicitly turns off the automatic fallback to the default one, so
        // both are loaded: MD5 comes from "default", RC4 from "legacy". If either is absent, the
        // algorithm pointers stay null and init returns 0.
        m_pDefault = OSSL_PROVIDER_load(m_pContext, "default");
        m_pLegacy = OSSL_PROVIDER_load(m_pContext, "legacy");
        if (m_pDefault && m_pLegacy) {
            m_pMd5 = EVP_MD_fetch(m_pContext, "MD5", nullptr);
            m_pRc4 = EVP_CIPHER_fetch(m_pContext, "RC4", nullptr);
        }
    }
    ~Rc4Library()
    {
        // Released in reverse order: algorithms, providers, then the context they belong to.
        EVP_CIPHER_free(m_pRc4);
        EVP_MD_free(m_pMd5);
        if (m_pLegacy)
            OSSL_PROVIDER_unload(m_pLegacy);
        if (m_pDefault)
            OSSL_PROVIDER_unload(m_pDefault);
        OSSL_LIB_CTX_free(m_pContext);
    }
    Rc4Library(const Rc4Library&) = delete;
    Rc4Library& operator=(const Rc4Library&) = delete;

    static const Rc4Library& Get()
    {
        static const Rc4Library library;
        return library;
    }

    const EVP_MD* Md5() const { return m_pMd5; }
    const EVP_CIPHER* Rc4() const { return m_pRc4; }

private:
    OSSL_LIB_CTX* m_pContext = nullptr;
    OSSL_PROVIDER* m_pDefault = nullptr;
    OSSL_PROVIDER* m_pLegacy = nullptr;
    EVP_MD* m_pMd5 = nullptr;
    EVP_CIPHER* m_pRc4 = nullptr;
};

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

WinAPICrypto::WinAPICrypto() = default;

WinAPICrypto::~WinAPICrypto()
{
    m_sessionKey.fill(0);
}

int WinAPICrypto::init(const unsigned char* key, int length)
{
    return genSessionKey(key, length);
}

int WinAPICrypto::genSessionKey(const unsigned char* key, int length)
{
    // Cleared first, so a failed second init does not leave the earlier key in use.
    m_bHasKey = false;
    const Rc4Library& library = Rc4Library::Get();
    if (!library.Md5() || !library.Rc4() || length < 0 || (!key && length > 0))
        return 0;
    // Gives EVP_Digest a real address for an empty key, which is accepted.
    static const unsigned char kNoKey = 0;
    unsigned int size = 0;
    if (EVP_Digest(key ? key : &kNoKey, static_cast<std::size_t>(length), m_sessionKey.data(), &size,
                   library.Md5(), nullptr) != 1 ||
        size != m_sessionKey.size())
        return 0;
    m_bHasKey = true;
    return 1;
}

int WinAPICrypto::Run(const unsigned char* data, int length, std::vector<unsigned char>& out)
{
    out.clear();
    if (length < 0 || (!data && length > 0))
        return 0;
    // The copy serves both as cipher input and as the result when a later step fails.
    if (length > 0)
        out.assign(data, data + length);
    const EVP_CIPHER* rc4 = Rc4Library::Get().Rc4();
    if (!m_bHasKey || !rc4)
        return 0;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
    // The extra 16 bytes also keep data() non-null for empty input.
    std::vector<unsigned char> result(out.size() + 16);
    int written = 0;
    int tail = 0;
    // A new context per call starts the key stream afresh, without which decrypt would not undo
    // encrypt.
    if (!ctx || EVP_CipherInit_ex2(ctx.get(), rc4, m_sessionKey.data(), nullptr, 1, nullptr) != 1 ||
        EVP_CipherUpdate(ctx.get(), result.data(), &written, out.data(), length) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), result.data() + written, &tail) != 1)
        return 0;
    result.resize(static_cast<std::size_t>(written + tail));
    out = std::move(result);
    return 1;
}

int WinAPICrypto::encrypt(const unsigned char* data, int length, std::vector<unsigned char>& out)
{
    return Run(data, length, out);
}

int WinAPICrypto::decrypt(const unsigned char* data, int length, std::vector<unsigned char>& out)
{
    return Run(data, length, out);
}

Crypto* WinAPICryptoFactory::getCryptoInstance()
{
    return new WinAPICrypto();
}
