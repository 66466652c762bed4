// PKCS#12 files split into the printer's certificate and key by the real
// conversion program.
#include "tests/printeraccess/certconv/certconv_fixture.h"

#include <string>

namespace zk::certconv::test {
namespace {

class Pkcs12Test : public CertConvTest {
 protected:
  // The public key the program reads from a PEM text, as a key or as a
  // certificate: proof that the program accepts what the converter gave.
  std::string PublicKeyOfKey(const Bytes& pem) {
    WriteBytes(Folder() / "out.key", pem);
    return Openssl({"pkey", "-in", "out.key", "-pubout"});
  }
  std::string PublicKeyOfCertificate(const Bytes& pem) {
    WriteBytes(Folder() / "out.pem", pem);
    return Openssl({"x509", "-in", "out.pem", "-noout", "-pubkey"});
  }
};

struct PasswordCase {
  const char* what;
  std::string typed;   // what the user typed, the file's password
  bool zeroAppended;   // the caller passes a terminating zero in the length
};

TEST_F(Pkcs12Test, SplitsIntoACertificateAndAnUnencryptedKeyTheProgramAccepts) {
  MakeCertificate("printer");
  const std::string expected = Openssl({"pkey", "-in", "printer.key", "-pubout"});
  const PasswordCase cases[] = {
      {"typed password with its zero", "secret", true},
      {"longest: 255 characters and the zero", std::string(255, 'p'), true},
      {"256 bytes without a zero", std::string(256, 'q'), false},
      {"empty password, no pointer", "", false},
  };
  for (const PasswordCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = MakePkcs12("printer", c.typed);
    std::string passed = c.typed;
    if (c.zeroAppended) passed.push_back('\0');
    const Pkcs12Outcome out =
        passed.empty() ? Pkcs12(file, nullptr, 0) : Pkcs12(file, passed);
    ASSERT_EQ(out.result, kConverted);
    EXPECT_LT(out.certificate.size(), static_cast<std::size_t>(kOutputBufferSize));
    EXPECT_LT(out.key.size(), static_cast<std::size_t>(kOutputBufferSize));
    EXPECT_NE(ToText(out.certificate).find("-----BEGIN CERTIFICATE-----"), std::string::npos);
    EXPECT_EQ(ToText(out.certificate).find("PRIVATE KEY"), std::string::npos);
    EXPECT_NE(ToText(out.key).find("-----BEGIN PRIVATE KEY-----"), std::string::npos);
    EXPECT_EQ(ToText(out.key).find("CERTIFICATE"), std::string::npos);
    EXPECT_EQ(PublicKeyOfKey(out.key), expected);
    EXPECT_EQ(PublicKeyOfCertificate(out.certificate), expected);
  }
}

TEST_F(Pkcs12Test, WrongPasswordGivesOne) {
  MakeCertificate("printer");
  const Bytes file = MakePkcs12("printer", "secret");
  EXPECT_EQ(Pkcs12(file, std::string_view("wrong\0", 6)).result, kWrongPassword);
  EXPECT_EQ(Pkcs12(file, nullptr, 0).result, kWrongPassword);  // the empty password
  // TearDown checks that no work file is left.
}

TEST_F(Pkcs12Test, DataThatIsNoPkcs12FileGivesTwo) {
  EXPECT_EQ(Pkcs12(ToBytes("not a certificate file"), "secret").result, kConversionFailed);
}

// The certificate output grows with the file's friendly name, one byte per
// character, so a name can bring it to the limit exactly.
TEST_F(Pkcs12Test, AnOutputOf8190BytesGivesTwoAnd8189Converts) {
  MakeCertificate("large", 5400);
  const auto certificateOutput = [&](const std::string& friendlyName) {
    const Bytes file = MakePkcs12("large", "secret", friendlyName);
    WriteBytes(Folder() / "measure.p12", file);
    return std::make_pair(file, Openssl({"pkcs12", "-in", "measure.p12", "-nokeys", "-passin",
                                         "pass:secret"}).size());
  };
  const std::size_t base = certificateOutput("n").second;
  ASSERT_LT(base, 8189u);
  const std::size_t nameFor8190 = 1 + 8190 - base;

  const auto [at8190, size8190] = certificateOutput(std::string(nameFor8190, 'n'));
  ASSERT_EQ(size8190, 8190u);
  ASSERT_LE(at8190.size(), static_cast<std::size_t>(kMaxInput));
  EXPECT_EQ(Pkcs12(at8190, std::string_view("secret\0", 7)).result, kConversionFailed);

  const auto [at8189, size8189] = certificateOutput(std::string(nameFor8190 - 1, 'n'));
  ASSERT_EQ(size8189, 8189u);
  const Pkcs12Outcome out = Pkcs12(at8189, std::string_view("secret\0", 7));
  ASSERT_EQ(out.result, kConverted);
  EXPECT_EQ(out.certificate.size(), 8189u);
}

}  // namespace
}  // namespace zk::certconv::test
