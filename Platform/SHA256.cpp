/*
 * Computes SHA-256 digests through libcrypto functions looked up by name at run time. The first
 * constructor to run loads the library and fills one table shared by the whole process; if that
 * fails the table stays empty and the constructors throw. An existing object therefore proves that
 * the table is filled, so assignment, update, finalize and the destructor call through it without
 * checking.
 */
#include "Platform/SHA256.h"

#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <dlfcn.h>

#include <new>
#include <string>

namespace Platform {

namespace {

// The few functions of libcrypto a digest needs, found once.
struct Crypto {
    decltype(&EVP_MD_fetch) fetch = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&EVP_MD_CTX_new) contextNew = nullptr;
    decltype(&EVP_MD_CTX_free) contextFree = nullptr;
    decltype(&EVP_MD_CTX_copy_ex) contextCopy = nullptr;
    decltype(&EVP_DigestInit_ex) init = nullptr;
    decltype(&EVP_DigestUpdate) update = nullptr;
    decltype(&EVP_DigestFinal_ex) final = nullptr;
    const EVP_MD* md = nullptr; // absent when the library could not be loaded
};

// The pointer type comes from the field passed in, so a name paired with the wrong field still
// compiles and is then called with the wrong signature.
template <typename Function> bool find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

const Crypto& crypto() {
    // A local static is initialised once even when several threads arrive together. A failed load
    // is kept as well, so it is not tried again.
    static const Crypto loaded = [] {
        Crypto c;
        // The library this program was built against, by its versioned name; it stays loaded.
        const std::string name = "libcrypto.so." + std::to_string(OPENSSL_VERSION_MAJOR);
        void* library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr ||
            !(find(library, "EVP_MD_fetch", c.fetch) && find(library, "EVP_sha256", c.sha256) &&
              find(library, "EVP_MD_CTX_new", c.contextNew) &&
              find(library, "EVP_MD_CTX_free", c.contextFree) &&
              find(library, "EVP_MD_CTX_copy_ex", c.contextCopy) &&
              find(library, "EVP_DigestInit_ex", c.init) && find(library, "EVP_DigestUpdate", c.update) &&
              find(library, "EVP_DigestFinal_ex", c.final))) {
            // A fresh value drops the pointers found so far, so callers see a full table or an
            // empty one.
            return Crypto{};
        }
        // The provider's own implementation when there is one (hardware-accelerated), the built-in otherwise.
        const EVP_MD* fetched = c.fetch(nullptr, "SHA256", nullptr);
        c.md = fetched != nullptr ? fetched : c.sha256();
        return c;
    }();
    return loaded;
}

const Crypto& loadedCrypto() {
    const Crypto& c = crypto();
    if (c.md == nullptr) {
        throw SHA256Unavailable("The system's cryptography library (libcrypto) could not be loaded.");
    }
    return c;
}

EVP_MD_CTX* context(void* opaque) {
    return static_cast<EVP_MD_CTX*>(opaque);
}

} // namespace

SHA256::SHA256() : context_(nullptr) {
    const Crypto& c = loadedCrypto();
    EVP_MD_CTX* made = c.contextNew();
    if (made == nullptr || c.init(made, c.md, nullptr) != 1) {
        // No destructor runs for an object whose constructor throws, so the context is freed here;
        // freeing null does nothing.
        c.contextFree(made);
        throw std::bad_alloc();
    }
    context_ = made;
}

SHA256::SHA256(const SHA256& other) : context_(nullptr) {
    const Crypto& c = loadedCrypto();
    EVP_MD_CTX* made = c.contextNew();
    if (made == nullptr || c.contextCopy(made, context(other.context_)) != 1) {
        c.contextFree(made);
        throw std::bad_alloc();
    }
    context_ = made;
}

SHA256& SHA256::operator=(const SHA256& other) {
    // Copies into the context this object already owns, so nothing is allocated here for the
    // handle itself.
    if (this != &other && crypto().contextCopy(context(context_), context(other.context_)) != 1) {
        throw std::bad_alloc();
    }
    return *this;
}

SHA256::~SHA256() {
    crypto().contextFree(context(context_));
}

void SHA256::update(const unsigned char* data, std::size_t length) {
    crypto().update(context(context_), data, length);
}

SHA256::Digest SHA256::finalize() {
    Digest digest{};
    unsigned int length = 0;
    // Writes 32 bytes, exactly the size of Digest.
    crypto().final(context(context_), digest.data(), &length);
    return digest;
}

} // namespace Platform
