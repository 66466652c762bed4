#include "tests/printeraccess/certconv/certconv_fixture.h"

#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/text/utf.h"
#include "product/product_build.h"
#include "tests/support/child_process.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace zk::certconv::test {

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string ToText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

Bytes ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << file;
}

void CertConvTest::SetUp() {
  std::filesystem::create_directories(Folder());
  std::filesystem::create_directories(Runtime());
  std::filesystem::permissions(Runtime(), std::filesystem::perms::owner_all);
  if (const char* former = std::getenv("XDG_RUNTIME_DIR")) formerRuntime_ = former;
  ::setenv("XDG_RUNTIME_DIR", Runtime().c_str(), 1);

  const std::u16string name(product::CurrentBuild().files.certificateConverter);
  module_ = LoadLibraryW(name.c_str());
  ASSERT_NE(module_, nullptr);
  pkcs12_ = reinterpret_cast<Pkcs12Fn>(GetProcAddress(module_, "ZKIKE_Pkcs12"));
  derToPem_ = reinterpret_cast<DerToPemFn>(GetProcAddress(module_, "ZKIKE_DerToPem"));
  ASSERT_NE(pkcs12_, nullptr);
  ASSERT_NE(derToPem_, nullptr);
}

void CertConvTest::TearDown() {
  // Whatever the case, the converter leaves nothing behind.
  EXPECT_EQ(RuntimeEntries(), std::vector<std::string>());
  if (module_ != nullptr) FreeLibrary(module_);
  if (formerRuntime_) {
    ::setenv("XDG_RUNTIME_DIR", formerRuntime_->c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
}

std::string CertConvTest::Openssl(const std::vector<std::string>& arguments) {
  std::vector<std::string> inFolder{"-c", "cd \"$0\" && exec \"$@\"", Folder().string(), kOpenssl};
  inFolder.insert(inFolder.end(), arguments.begin(), arguments.end());
  const std::optional<zk::test::ChildResult> run = zk::test::RunChild("/bin/sh", inFolder);
  EXPECT_TRUE(run.has_value());
  if (!run) return {};
  EXPECT_EQ(run->exitCode, 0) << arguments.front();
  return run->output;
}

void CertConvTest::MakeCertificate(const std::string& name, std::size_t commentLength) {
  Openssl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-out",
           name + ".key"});
  std::vector<std::string> request{"req", "-x509", "-new", "-key", name + ".key", "-subj",
                                   "/CN=" + name, "-days", "30", "-out", name + ".pem"};
  if (commentLength > 0) {
    request.insert(request.end(), {"-addext", "nsComment=" + std::string(commentLength, 'c')});
  }
  Openssl(request);
}

Bytes CertConvTest::MakePkcs12(const std::string& name, const std::string& password,
                               const std::string& friendlyName) {
  const std::string passwordFile = name + "-" + std::to_string(password.size()) + ".pass";
  WriteBytes(Folder() / passwordFile, ToBytes(password + "\n"));
  const std::string out = name + "-" + std::to_string(password.size()) + "-" +
                          std::to_string(friendlyName.size()) + ".p12";
  Openssl({"pkcs12", "-export", "-in", name + ".pem", "-inkey", name + ".key", "-name", friendlyName,
           "-passout", password.empty() ? "pass:" : "file:" + passwordFile, "-out", out});
  return ReadBytes(Folder() / out);
}

Bytes CertConvTest::Der(const std::string& name) {
  Openssl({"x509", "-in", name + ".pem", "-outform", "DER", "-out", name + ".der"});
  return ReadBytes(Folder() / (name + ".der"));
}

void CertConvTest::UseProgram(const std::filesystem::path& program) {
  const product::ProductBuild& build = product::CurrentBuild();
  registry::RegKey key;
  ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, build.certificateProgram.key), 0);
  const std::string_view valueName = build.files.certificateProgram;
  ASSERT_EQ(registry::SetString(key.Get(), std::u16string(valueName.begin(), valueName.end()),
                                text::Utf8ToUtf16(program.string()).value()),
            0);
}

std::filesystem::path CertConvTest::Script(const std::string& name, const std::string& body) {
  const std::filesystem::path script = Folder() / name;
  WriteBytes(script, ToBytes("#!/bin/sh\n" + body + "\n"));
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

std::filesystem::path CertConvTest::LoudProgram() {
  return Script("loud.sh", "touch '" + (Folder() / "started").string() + "'\nexit 1");
}

bool CertConvTest::LoudProgramStarted() const { return std::filesystem::exists(Folder() / "started"); }

Pkcs12Outcome CertConvTest::Pkcs12(const Bytes& file, const std::uint8_t* password,
                                   std::int32_t passwordLength) {
  Bytes certificate(kOutputBufferSize, 0xAA);
  Bytes key(kOutputBufferSize, 0xAA);
  std::int32_t certificateLength = -1;
  std::int32_t keyLength = -1;
  Pkcs12Outcome outcome;
  outcome.result = pkcs12_(file.data(), static_cast<std::int32_t>(file.size()), password, passwordLength,
                           certificate.data(), &certificateLength, key.data(), &keyLength);
  EXPECT_GE(certificateLength, 0);
  EXPECT_GE(keyLength, 0);
  if (outcome.result != kConverted) {
    EXPECT_EQ(certificateLength, 0);
    EXPECT_EQ(keyLength, 0);
    // A failed call writes nothing into the caller's buffers.
    EXPECT_TRUE(std::all_of(certificate.begin(), certificate.end(), [](auto b) { return b == 0xAA; }));
    EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](auto b) { return b == 0xAA; }));
    return outcome;
  }
  outcome.certificate.assign(certificate.begin(), certificate.begin() + certificateLength);
  outcome.key.assign(key.begin(), key.begin() + keyLength);
  return outcome;
}

Pkcs12Outcome CertConvTest::Pkcs12(const Bytes& file, std::string_view password) {
  return Pkcs12(file, reinterpret_cast<const std::uint8_t*>(password.data()),
                static_cast<std::int32_t>(password.size()));
}

std::int32_t CertConvTest::DerToPem(const Bytes& der, Bytes& pem) {
  Bytes output(kOutputBufferSize, 0xAA);
  std::int32_t length = -1;
  const std::int32_t result =
      derToPem_(der.data(), static_cast<std::int32_t>(der.size()), output.data(), &length);
  EXPECT_GE(length, 0);
  if (result != kConverted) {
    EXPECT_EQ(length, 0);
  }
  pem.assign(output.begin(), output.begin() + std::max(length, 0));
  return result;
}

std::vector<std::string> CertConvTest::RuntimeEntries() const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(Runtime(), error)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

}  // namespace zk::certconv::test
