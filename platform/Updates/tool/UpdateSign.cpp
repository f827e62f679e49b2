// orvo-update-sign: the key pair and the signatures of update packages.
//
//   orvo-update-sign keygen <secret-key-file>   writes a new secret key
//       (Base64, mode 0600, never over an existing file) and prints the
//       public key in Base64, the value of the build's update key
//   orvo-update-sign public <secret-key-file>   prints that public key again
//   orvo-update-sign sign <secret-key-file> <package>
//       prints the Base64 Ed25519ph signature of the whole package
//   orvo-update-sign verify <public-key> <signature> <package>
//       exits 0 when the signature holds, 1 when it does not

#include "Crypto/Crypto.h"

#include <sodium.h>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int usage() {
    std::cerr << "usage: orvo-update-sign keygen <secret-key-file>\n"
                 "       orvo-update-sign public <secret-key-file>\n"
                 "       orvo-update-sign sign <secret-key-file> <package>\n"
                 "       orvo-update-sign verify <public-key> <signature> <package>\n";
    // Status 2 stands for wrong arguments, while an operation that fails ends with 1.
    return 2;
}

// Accepts the file as keygen writes it, Base64 with a line end, and insists on the exact length of
// a secret key, on which the libsodium calls that take the result rely. Failures are thrown, and
// main turns them into a message and status 1.
std::vector<std::uint8_t> readSecretKey(const std::string& path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const auto key = platform::crypto::fromBase64(text);
    // A file that could not be opened has the fail bit set but not the end-of-file bit. Testing
    // this first reports it as unreadable; its empty text would otherwise be reported as holding
    // no secret key.
    if (!in.good() && !in.eof()) throw std::runtime_error("cannot read the secret key file");
    if (!key || key->size() != crypto_sign_SECRETKEYBYTES) {
        throw std::runtime_error("the secret key file holds no secret key");
    }
    return *key;
}

std::vector<std::uint8_t> publicKeyOf(const std::vector<std::uint8_t>& secret) {
    std::vector<std::uint8_t> key(crypto_sign_PUBLICKEYBYTES);
    // A libsodium Ed25519 secret key carries the public key in its second half, so this copies it
    // out and needs the full-length key.
    crypto_sign_ed25519_sk_to_pk(key.data(), secret.data());
    return key;
}

int keygen(const std::string& path) {
    std::vector<std::uint8_t> publicKey(crypto_sign_PUBLICKEYBYTES);
    std::vector<std::uint8_t> secretKey(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(publicKey.data(), secretKey.data());
    // O_EXCL makes the call fail when the name is already taken, so an existing key cannot be
    // overwritten. The mode is given at creation, so the file is at no time open to other users.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::cerr << "orvo-update-sign: cannot create " << path << ": " << std::strerror(errno)
                  << '\n';
        return 1;
    }
    const std::string text = platform::crypto::base64(secretKey) + "\n";
    sodium_memzero(secretKey.data(), secretKey.size());
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    // A short write counts as a failure too. The file is removed then, since a partial key would
    // be useless and would block the next keygen through O_EXCL. The public key is printed only
    // past this point, so nobody is given one whose secret half did not reach the disk.
    if (!written || !synced) {
        std::cerr << "orvo-update-sign: cannot write " << path << '\n';
        ::unlink(path.c_str());
        return 1;
    }
    std::cout << platform::crypto::base64(publicKey) << '\n';
    return 0;
}

// Hashes the package piece by piece through libsodium's multi-part calls, so memory use does not
// grow with its size. They produce Ed25519ph, which signs a hash of the message; a plain Ed25519
// signature of the same bytes is not interchangeable with it.
int sign(const std::string& keyPath, const std::string& package) {
    auto secret = readSecretKey(keyPath);
    crypto_sign_state state;
    crypto_sign_init(&state);
    std::ifstream in(package, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open the package");
    std::vector<char> buffer(64 << 10);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read can come up short and set the fail bit, but its bytes still count: a
        // package of 102400 bytes arrives as 65536 and then 36864. When the size is a multiple of
        // the buffer, the last read brings 0 bytes.
        const auto n = in.gcount();
        if (n > 0) {
            crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                               static_cast<unsigned long long>(n));
        }
    }
    // The loop ends alike at the end of the file and on a read error. Without this test an error
    // would yield a signature over only part of the package.
    if (in.bad()) throw std::runtime_error("cannot read the package");
    std::vector<std::uint8_t> signature(crypto_sign_BYTES);
    crypto_sign_final_create(&state, signature.data(), nullptr, secret.data());
    sodium_memzero(secret.data(), secret.size());
    std::cout << platform::crypto::base64(signature) << '\n';
    return 0;
}

// Text that does not decode and a signature that does not hold both give status 1, and only the
// message tells them apart. Success prints nothing.
int verify(const std::string& publicKey, const std::string& signature, const std::string& package) {
    const auto key = platform::crypto::fromBase64(publicKey);
    const auto bytes = platform::crypto::fromBase64(signature);
    if (!key || !bytes) {
        std::cerr << "orvo-update-sign: the key or the signature is not Base64\n";
        return 1;
    }
    if (!platform::crypto::ed25519phVerifyFile(package, *bytes, *key)) {
        std::cerr << "orvo-update-sign: the signature does not hold\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure. It has to come before the other libsodium calls.
    if (sodium_init() < 0) {
        std::cerr << "orvo-update-sign: libsodium could not be initialised\n";
        return 1;
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        // The number of arguments is tested along with the command, so a known command with too
        // few or too many falls through to the usage text and status 2.
        if (args.size() == 2 && args[0] == "keygen") return keygen(args[1]);
        if (args.size() == 2 && args[0] == "public") {
            std::cout << platform::crypto::base64(publicKeyOf(readSecretKey(args[1]))) << '\n';
            return 0;
        }
        if (args.size() == 3 && args[0] == "sign") return sign(args[1], args[2]);
        if (args.size() == 4 && args[0] == "verify") return verify(args[1], args[2], args[3]);
    } catch (const std::exception& error) {
        std::cerr << "orvo-update-sign: " << error.what() << '\n';
        return 1;
    }
    return usage();
}
