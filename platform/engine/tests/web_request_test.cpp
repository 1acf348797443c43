/*
 * Exercises HTTP, HTTPS and file requests end to end, the network ones against a local content
 * server that can be told to hold, stall, delay, cut or reset a reply. Most tests take the same
 * path: write a file under the server's root, set a fault for its URL path, build a request, send
 * it, poll until it is done, then read its error, body and progress. The fault must be set before
 * Send, and a gate is opened only after the partial state has been read, since the reply may
 * finish from then on. The extra certificate file is a process-wide setting, so tests that set it
 * also reset it.
 */
#include "engine/web_request.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <chrono>
#include <functional>
#include <thread>

#include "fixtures/content_server.h"
#include "fixtures/temp_folder.h"
#include "fixtures/wait.h"

namespace engine {
namespace {

using fixtures::ContentServer;
using fixtures::Fault;
using fixtures::WaitFor;
using Clock = std::chrono::steady_clock;

// Polls until the request is done or the cap runs out. The cap turns a request that hangs into a
// failed assertion instead of a blocked run.
bool WaitDone(const WebRequest& request, std::chrono::milliseconds cap = std::chrono::seconds(5)) {
  return WaitFor([&] { return request.isDone(); }, cap);
}

// Becomes the last part of the test's name, as in
// Schemes/WebRequestTest.PostWithoutBodySendsAnEmptyBody/Https. GoogleTest accepts only letters,
// digits and underscores here, and the names within a suite must differ.
std::string SchemeName(const testing::TestParamInfo<ContentServer::Scheme>& info) {
  return info.param == ContentServer::Scheme::Https ? "Https" : "Http";
}

// One server per test, over the scheme of the test's parameter; HTTPS tests trust
// the server's own certificate through the extra certificate file setting.
class WebRequestTest : public testing::TestWithParam<ContentServer::Scheme> {
 protected:
  // The server comes first because it supplies the certificate that is then written out and
  // trusted. The setting has to be in place before the test body sends its first request.
  void SetUp() override {
    server_ = std::make_unique<ContentServer>(root_.path(), GetParam());
    if (GetParam() == ContentServer::Scheme::Https) {
      // The certificate goes to a folder of its own, so it is not among the files under the served
      // root.
      const auto caFile = certs_.path() / "trusted.pem";
      fixtures::WriteFile(caFile, server_->certificate().certPem);
      WebRequestSettings::SetExtraCaFile(caFile.string());
    }
  }
  // GoogleTest runs this after a failed assertion too. Without the reset, the certificate file of
  // one test would still be set when the next one starts.
  void TearDown() override {
    server_->Stop();
    WebRequestSettings::Reset();
  }

  // Takes the path as it stands in the URL, with its leading slash, and returns the bytes for
  // later comparison. The slash is cut off because joining a folder with an absolute path would
  // discard the folder: "/data/a.bin" becomes "data/a.bin" under root_. Files that must be told
  // apart need different seeds.
  std::string AddFile(const std::string& path, std::size_t size, unsigned seed = 1) {
    std::string content = fixtures::PatternBytes(size, seed);
    fixtures::WriteFile(root_.path() / path.substr(1), content);
    return content;
  }

  // Members are destroyed in reverse order, so the server goes before the folders it was set up
  // with.
  fixtures::TempFolder root_;
  fixtures::TempFolder certs_;
  std::unique_ptr<ContentServer> server_;
};

INSTANTIATE_TEST_SUITE_P(Schemes, WebRequestTest,
                         testing::Values(ContentServer::Scheme::Http, ContentServer::Scheme::Https),
                         SchemeName);

TEST_P(WebRequestTest, GetDeliversBodyStatusAndHeaders) {
  const std::string content = AddFile("/data/a.bin", 64 * 1024);
  auto request = WebRequest::Get(server_->Url("/data/a.bin"));
  // Building a request does not start or finish it; that takes Send.
  EXPECT_FALSE(request.isDone());
  request.Send();
  ASSERT_TRUE(WaitDone(request));
  EXPECT_EQ(request.error(), "");
  EXPECT_EQ(request.responseCode(), 200);
  EXPECT_EQ(request.data(), content);
  // text() must hand back the same bytes as data(), without any conversion.
  EXPECT_EQ(request.text(), content);
  // The two lookups use lower and upper case to show that header names match without regard to
  // case.
  EXPECT_EQ(request.GetResponseHeader("content-length"), std::to_string(content.size()));
  EXPECT_EQ(request.GetResponseHeader("CONTENT-TYPE"), "application/octet-stream");
  EXPECT_FLOAT_EQ(request.downloadProgress(), 1.0f);
  EXPECT_EQ(request.downloadedBytes(), content.size());
}

TEST_P(WebRequestTest, HeldReplyShowsPartialProgressThenCompletes) {
  const std::string content = AddFile("/held.bin", 256 * 1024);
  // The gate sits at exactly half of the file, 128 of 256 KiB, which is where the progress of 0.5
  // below comes from.
  server_->SetFault("/held.bin", fixtures::Fault::GateAfter(128 * 1024));
  auto request = WebRequest::Get(server_->Url("/held.bin"));
  request.Send();
  // Two waits are needed: the first shows that the server has reached the gate, the second that
  // the client has taken in the bytes sent so far. Reading the progress after the first alone
  // would race with the transfer.
  ASSERT_TRUE(server_->WaitUntilHeld("/held.bin"));
  ASSERT_TRUE(WaitFor([&] { return request.downloadedBytes() == 128 * 1024; }));

  EXPECT_FALSE(request.isDone());
  EXPECT_GT(request.downloadProgress(), 0.0f);
  EXPECT_LT(request.downloadProgress(), 1.0f);
  EXPECT_FLOAT_EQ(request.downloadProgress(), 0.5f);

  server_->OpenGate("/held.bin");
  ASSERT_TRUE(WaitDone(request));
  EXPECT_EQ(request.error(), "");
  EXPECT_FLOAT_EQ(request.downloadProgress(), 1.0f);
  EXPECT_EQ(request.data(), content);
}

TEST_P(WebRequestTest, ReplyWithoutLengthReadsZeroProgressUntilTheEnd) {
  const std::string content = AddFile("/chunked.bin", 100 * 1000);
  // Without a Content-Length there is no total to divide by, so progress stays at 0 even with
  // 40000 bytes received, and becomes 1 only when the request is done. The byte count works in
  // both phases.
  server_->SetFault("/chunked.bin", Fault::GateAfter(40 * 1000).WithoutLength());
  auto request = WebRequest::Get(server_->Url("/chunked.bin"));
  request.Send();
  ASSERT_TRUE(server_->WaitUntilHeld("/chunked.bin"));
  ASSERT_TRUE(WaitFor([&] { return request.downloadedBytes() == 40 * 1000; }));
  EXPECT_FALSE(request.isDone());
  EXPECT_EQ(request.downloadProgress(), 0.0f);

  server_->OpenGate("/chunked.bin");
  ASSERT_TRUE(WaitDone(request));
  EXPECT_EQ(request.error(), "");
  // Confirms that the fault really left the length out; otherwise the zero progress above would
  // prove nothing.
  EXPECT_FALSE(request.GetResponseHeader("Content-Length").has_value());
  EXPECT_EQ(request.downloadedBytes(), content.size());
  EXPECT_FLOAT_EQ(request.downloadProgress(), 1.0f);
  EXPECT_EQ(request.data(), content);
}

TEST_P(WebRequestTest, PostBodyAndHeadersArriveAsSent) {
  // The file's content is what the server answers to the POST; the posted body is looked up
  // separately through Received.
  fixtures::WriteFile(root_.path() / "api/login", "reply-bytes");
  // The explicit length of 11 keeps the zero byte in the middle: four bytes, the six letters of
  // "binary" and one more. Built from the bare literal, the string would end after three bytes.
  // The zero and the non-ASCII bytes show that the body is not treated as text.
  const std::string body = std::string("\x08\x96\x01\0binary\xff", 11) + fixtures::PatternBytes(5000);
  auto request = WebRequest::Post(server_->Url("/api/login"), body);
  EXPECT_TRUE(request.SetRequestHeader("Content-Type", "application/x-protobuf"));
  EXPECT_TRUE(request.SetRequestHeader("X-Session", "abc 123"));
  request.SetTimeout(5);
  request.Send();
  ASSERT_TRUE(WaitDone(request));
  EXPECT_EQ(request.error(), "");
  EXPECT_EQ(request.text(), "reply-bytes");

  const auto received = server_->Received("/api/login");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].body, body);
  EXPECT_EQ(received[0].Header("content-type"), "application/x-protobuf");
  EXPECT_EQ(received[0].Header("X-Session"), "abc 123");
  // The length must count the whole binary body, 11 + 5000 = 5011 bytes, and not stop at the zero
  // byte.
  EXPECT_EQ(received[0].Header("Content-Length"), std::to_string(body.size()));
}

TEST_P(WebRequestTest, AFormPostSendsItsEncodedFieldsInOrderAsAForm) {
  fixtures::WriteFile(root_.path() / "api/log_report", "file-7");
  // The value covers the encoding rules: angle brackets, the ampersand and the newline become
  // percent escapes, and the space becomes a plus. The field with an empty value must still
  // appear, as "empty=".
  auto request =
      WebRequest::PostForm(server_->Url("/api/log_report"), {{"log", "<tr>a b&c\n"}, {"empty", ""}});
  request.Send();
  ASSERT_TRUE(WaitDone(request));
  EXPECT_EQ(request.error(), "");
  EXPECT_EQ(request.text(), "file-7");
  const auto received = server_->Received("/api/log_report");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].body, "log=%3Ctr%3Ea+b%26c%0A&empty=");
  EXPECT_EQ(received[0].Header("Content-Type"), "application/x-www-form-urlencoded");

  // A form without fields is still sent, with an empty body. It is the second request on this
  // path, hence index 1 below, and at() throws if it never arrived.
  auto none = WebRequest::PostForm(server_->Url("/api/log_report"), {});
  none.Send();
  ASSERT_TRUE(WaitDone(none));
  EXPECT_EQ(server_->Received("/api/log_report").at(1).body, "");
}

TEST_P(WebRequestTest, PostWithoutBodySendsAnEmptyBody) {
  fixtures::WriteFile(root_.path() / "empty", "ok");
  auto request = WebRequest::Post(server_->Url("/empty"), "");
  request.Send();
  ASSERT_TRUE(WaitDone(request));
  EXPECT_EQ(request.error(), "");
  const auto received = server_->Received("/empty");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].body, "");
  // The length must be sent as an explicit 0 and not be left out.
  EXPECT_EQ(received[0].Header("Content-Length"), "0");
}

TEST_P(WebRequestTest, TimeoutFiresWithinItsSecondAndClosesTheConnection) {
  AddFile("/stall.bin", 10000);
  // Only 100 of the 10000 bytes are sent, so the request can end only through its timeout.
  server_->SetFault("/stall.bin", fixtures::Fault::StallAfter(100));
  auto request = WebRequest::Get(server_->Url("/stall.bin"));
  request.SetTimeout(1);
  // The clock starts before Send, so the measured time covers the whole timeout and the lower
  // bound of one second holds.
  const auto start = Clock::now();
  request.Send();
  // The cap lies well above the two seconds allowed below, so a timeout that fires late fails on
  // the measured time and not on this wait.
  ASSERT_TRUE(WaitDone(request, std::chrono::seconds(5)));
  const auto elapsed = Clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::seconds(1));
  EXPECT_LE(elapsed, std::chrono::seconds(2));
  EXPECT_EQ(request.error(), "Request timeout");
  // Reporting the error is not enough; the client must also drop its connection instead of leaving
  // it open to the stalled server.
  EXPECT_TRUE(server_->WaitForClientClose("/stall.bin"));
}

TEST_P(WebRequestTest, DelayedReplyArrivesAfterItsDelay) {
  const std::string content = AddFile("/slow.bin", 1000);
  server_->SetFault("/slow.bin", Fault::Delay(std::chrono::milliseconds(150)));
  auto request = WebRequest::Get(server_->Url("/slow.bin"));
  // The timeout is far longer than the delay of 150 ms, so waiting for a slow first byte must not
  // count as a failure.
  request.SetTimeout(5);
  const auto start = Clock::now();
  request.Send();
  ASSERT_TRUE(WaitDone(request));
  // Only a lower bound is checked, so a slow machine cannot fail the test.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(150));
  EXPECT_EQ(request.error(), "");
  EXPECT_EQ(request.data(), content);
}

// Both replies end after 20000 of 50000 bytes, one by a cut and one by a reset. A short body must
// not pass for a complete one, so there has to be an error and progress must stay below 1. The
// wording of the error is left open.
TEST_P(WebRequestTest, CutShortOrResetBodyIsAnError) {
  AddFile("/cut.bin", 50000);
  AddFile("/reset.bin", 50000);
  server_->SetFault("/cut.bin", fixtures::Fault::CutAfter(20000));
  server_->SetFault("/reset.bin", fixtures::Fault::ResetAfter(20000));
  for (const std::string path : {"/cut.bin", "/reset.bin"}) {
    SCOPED_TRACE(path);
    auto request = WebRequest::Get(server_->Url(path));
    request.Send();
    ASSERT_TRUE(WaitDone(request));
    EXPECT_NE(request.error(), "");
    EXPECT_LT(request.downloadProgress(), 1.0f);
  }
}

TEST_P(WebRequestTest, AfterAbortNoResultOrProgressArrivesAndTheConnectionCloses) {
  AddFile("/abort.bin", 200000);
  server_->SetFault("/abort.bin", fixtures::Fault::GateAfter(50000));
  auto request = WebRequest::Get(server_->Url("/abort.bin"));
  request.Send();
  ASSERT_TRUE(server_->WaitUntilHeld("/abort.bin"));
  // Pins the byte count at the gate before aborting, so the values compared afterwards are known:
  // 50000 of 200000 bytes.
  ASSERT_TRUE(WaitFor([&] { return request.downloadedBytes() == 50000; }));
  const float progress = request.downloadProgress();

  request.Abort();
  // There is no wait here: Abort must have finished the request by the time it returns.
  EXPECT_TRUE(request.isDone());
  EXPECT_EQ(request.error(), "Request aborted");
  EXPECT_TRUE(server_->WaitForClientClose("/abort.bin"));
  // Opening the gate after the abort gives the rest of the reply a chance to go out, and the
  // checks below show that nothing of it reaches the request.
  server_->OpenGate("/abort.bin");

  // The counters keep their last values, while the status and body read as if no reply had come,
  // even though 50000 bytes had been received.
  EXPECT_EQ(request.downloadedBytes(), 50000u);
  EXPECT_EQ(request.downloadProgress(), progress);
  EXPECT_EQ(request.responseCode(), 0);
  EXPECT_EQ(request.data(), "");
  EXPECT_EQ(request.error(), "Request aborted");
}

// The inner block ends the request's life while its reply is stalled. Waiting for the held state
// first makes sure there is an open connection for the destructor to close.
TEST_P(WebRequestTest, DestroyingARunningRequestClosesItsConnection) {
  AddFile("/dropped.bin", 100000);
  server_->SetFault("/dropped.bin", fixtures::Fault::StallAfter(1000));
  {
    auto request = WebRequest::Get(server_->Url("/dropped.bin"));
    request.Send();
    ASSERT_TRUE(server_->WaitUntilHeld("/dropped.bin"));
  }
  EXPECT_TRUE(server_->WaitForClientClose("/dropped.bin"));
}

// Neither reply can go on by itself when Stop is called, so Stop has to end both and return within
// two seconds. The gated request need only finish, with no demand on its error.
TEST_P(WebRequestTest, StoppingTheServerEndsHeldAndStalledRepliesPromptly) {
  AddFile("/gated.bin", 100000);
  AddFile("/stalled.bin", 100000);
  server_->SetFault("/gated.bin", Fault::GateAfter(1000));
  server_->SetFault("/stalled.bin", Fault::StallAfter(1000));
  auto gated = WebRequest::Get(server_->Url("/gated.bin"));
  auto stalled = WebRequest::Get(server_->Url("/stalled.bin"));
  gated.Send();
  stalled.Send();
  ASSERT_TRUE(server_->WaitUntilHeld("/gated.bin"));
  ASSERT_TRUE(server_->WaitUntilHeld("/stalled.bin"));

  const auto start = Clock::now();
  server_->Stop();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  ASSERT_TRUE(WaitDone(gated));
  ASSERT_TRUE(WaitDone(stalled));
  EXPECT_NE(stalled.error(), "");  // a stall never completes the body
}

TEST_P(WebRequestTest, HttpErrorStatusIsAnError) {
  AddFile("/forbidden.bin", 10);
  // The file exists, so the 403 comes from the fault alone; the 404 row below needs no fault
  // because its file was never written.
  server_->SetFault("/forbidden.bin", fixtures::Fault::Status(403));
  struct Case {
    std::string path;
    long code;
    std::string error;
  };
  const Case cases[] = {
      {"/missing.bin", 404, "HTTP/1.1 404 Not Found"},
      {"/forbidden.bin", 403, "HTTP/1.1 403 Forbidden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = WebRequest::Get(server_->Url(c.path));
    request.Send();
    ASSERT_TRUE(WaitDone(request));
    // A failed status still sets the response code, and the error is the reply's status line word
    // for word.
    EXPECT_EQ(request.responseCode(), c.code);
    EXPECT_EQ(request.error(), c.error);
  }
}

// A line break inside a name or value would end the header line early: "a\r\nX-Injected: 1" would
// arrive as two headers. A colon in the name would shift the point where name and value split, and
// an empty name has no meaning. All of these must be refused.
TEST_P(WebRequestTest, HeaderWithLineBreakIsRefusedAndNothingIsSent) {
  AddFile("/guarded", 10);
  struct Case {
    std::string name;
    std::string value;
  };
  const Case cases[] = {
      {"X-Value", "a\r\nX-Injected: 1"},
      {"X-Value", "line\nbreak"},
      {"X-Value", "carriage\rreturn"},
      {"X-Name\r\nX-Injected", "1"},
      {"X-Name\n", "1"},
      {"X-Colon:", "1"},
      {"", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " / " + c.value);
    auto request = WebRequest::Post(server_->Url("/guarded"), "body");
    // The refusal spoils the whole request. It is not sent without the bad header, so a caller who
    // ignores the false result still gets an error.
    EXPECT_FALSE(request.SetRequestHeader(c.name, c.value));
    request.Send();
    // Checked without waiting, because a refused request must be done as soon as Send returns.
    EXPECT_TRUE(request.isDone());
    EXPECT_NE(request.error(), "");
  }
  // A request sent afterwards reaches the server; the refused ones never did.
  auto probe = WebRequest::Get(server_->Url("/guarded"));
  probe.Send();
  ASSERT_TRUE(WaitDone(probe));
  // One hit in total, and it is a GET. The refused requests were all POSTs, so the method tells
  // whose hit it was.
  EXPECT_EQ(server_->Hits("/guarded"), 1);
  EXPECT_EQ(server_->Received("/guarded")[0].method, "GET");
}

TEST_P(WebRequestTest, HundredConcurrentGetsCompleteWithTheRightBytes) {
  constexpr int kCount = 100;
  std::vector<std::string> contents;
  std::vector<WebRequest> requests;
  for (int i = 0; i < kCount; ++i) {
    const std::string path = "/many/" + std::to_string(i) + ".bin";
    // The index serves as the seed, so that the files can differ and a body delivered to the wrong
    // request shows up.
    contents.push_back(AddFile(path, 64 * 1024, static_cast<unsigned>(i)));
    requests.push_back(WebRequest::Get(server_->Url(path)));
  }
  // Sending starts only after the vector is full, so no running request is moved when the vector
  // grows.
  for (auto& request : requests) request.Send();
  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(WaitDone(requests[i], std::chrono::seconds(20)));
    EXPECT_EQ(requests[i].error(), "");
    // EXPECT_TRUE on the comparison keeps a failure from printing two bodies of 64 KiB each.
    EXPECT_TRUE(requests[i].data() == contents[i]);
  }
  // Exactly one hit for each request, so none was sent twice.
  EXPECT_EQ(server_->TotalHits(), kCount);
}

// Output callback for the stb image writers, which may deliver an image in several pieces; each
// piece is appended to the string passed as context.
void AppendToString(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// Red grows with x and green with y, so swapped axes or flipped rows change the result. At 5 x 3
// the highest values are 160 and 120; from x = 7 on, red would wrap around at 256. Alpha is opaque
// throughout.
std::vector<std::uint8_t> TestPixels(int width, int height) {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      rgba.push_back(static_cast<std::uint8_t>(x * 40));
      rgba.push_back(static_cast<std::uint8_t>(y * 60));
      rgba.push_back(200);
      rgba.push_back(255);
    }
  }
  return rgba;
}

TEST_P(WebRequestTest, TextureRequestDecodesPngAndJpeg) {
  const auto pixels = TestPixels(5, 3);
  std::string png, jpeg;
  // The last argument is the row stride in bytes, 5 pixels of 4 bytes. The writers return 0 on
  // failure.
  ASSERT_NE(stbi_write_png_to_func(AppendToString, &png, 5, 3, 4, pixels.data(), 5 * 4), 0);
  ASSERT_NE(stbi_write_jpg_to_func(AppendToString, &jpeg, 5, 3, 4, pixels.data(), 95), 0);
  fixtures::WriteFile(root_.path() / "icon.png", png);
  fixtures::WriteFile(root_.path() / "photo.jpg", jpeg);
  fixtures::WriteFile(root_.path() / "not-an-image.png", "plain text");

  auto pngRequest = WebRequest::GetTexture(server_->Url("/icon.png"));
  auto jpegRequest = WebRequest::GetTexture(server_->Url("/photo.jpg"));
  auto badRequest = WebRequest::GetTexture(server_->Url("/not-an-image.png"));
  pngRequest.Send();
  jpegRequest.Send();
  badRequest.Send();
  ASSERT_TRUE(WaitDone(pngRequest));
  ASSERT_TRUE(WaitDone(jpegRequest));
  ASSERT_TRUE(WaitDone(badRequest));

  ASSERT_EQ(pngRequest.error(), "");
  ASSERT_NE(pngRequest.texture(), nullptr);
  EXPECT_EQ(pngRequest.texture()->width, 5);
  EXPECT_EQ(pngRequest.texture()->height, 3);
  // PNG is lossless, so the pixels must match exactly.
  EXPECT_EQ(pngRequest.texture()->rgba, pixels);

  ASSERT_EQ(jpegRequest.error(), "");
  ASSERT_NE(jpegRequest.texture(), nullptr);
  EXPECT_EQ(jpegRequest.texture()->width, 5);
  EXPECT_EQ(jpegRequest.texture()->height, 3);
  // JPEG is lossy and has no alpha, so only the size is compared: 5 x 3 pixels still come out as
  // 60 bytes of RGBA.
  EXPECT_EQ(jpegRequest.texture()->rgba.size(), 5u * 3u * 4u);

  // The download itself can succeed here; bytes that do not decode must still give an error and no
  // texture.
  EXPECT_NE(badRequest.error(), "");
  EXPECT_EQ(badRequest.texture(), nullptr);
}

TEST(WebRequestTlsTest, UntrustedCertificateFailsAndTrustedOneSucceeds) {
  fixtures::TempFolder root, certs;
  fixtures::WriteFile(root.path() / "secret.bin", "secret");
  ContentServer server(root.path(), ContentServer::Scheme::Https);
  const auto trusted = certs.path() / "trusted.pem";
  const auto other = certs.path() / "other.pem";
  // Both certificates are written to files, so the rows below differ only in which file is
  // trusted, while the server stays the same.
  fixtures::WriteFile(trusted, server.certificate().certPem);
  fixtures::WriteFile(other, fixtures::TestCertificate::Make().certPem);

  struct Case {
    std::string extraCaFile;
    bool succeeds;
  };
  const Case cases[] = {
      {"", false},              // system certificates only
      {other.string(), false},  // a different certificate of the same name
      {trusted.string(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extraCaFile);
    // Set anew before each request is built, which also shows that a changed setting takes effect
    // for later requests in the same process.
    WebRequestSettings::SetExtraCaFile(c.extraCaFile);
    auto request = WebRequest::Get(server.Url("/secret.bin"));
    request.Send();
    ASSERT_TRUE(WaitDone(request));
    if (c.succeeds) {
      EXPECT_EQ(request.error(), "");
      EXPECT_EQ(request.text(), "secret");
    } else {
      EXPECT_NE(request.error(), "");
      EXPECT_EQ(request.data(), "");
    }
  }
  // The refused handshakes never reached the request stage.
  EXPECT_EQ(server.Hits("/secret.bin"), 1);
  WebRequestSettings::Reset();
}

TEST(WebRequestTlsTest, UnreadableExtraCertificateFileIsAnError) {
  fixtures::TempFolder root;
  ContentServer server(root.path(), ContentServer::Scheme::Https);
  // The file does not exist. The request must fail with an error about it, without falling back to
  // the system certificates, and must not reach the server.
  WebRequestSettings::SetExtraCaFile((root.path() / "missing.pem").string());
  auto request = WebRequest::Get(server.Url("/x"));
  request.Send();
  ASSERT_TRUE(WaitDone(request));
  EXPECT_NE(request.error().find("certificate file"), std::string::npos);
  EXPECT_EQ(server.TotalHits(), 0);
  WebRequestSettings::Reset();
}

TEST(WebRequestFileTest, FileUrlsAndAbsolutePathsReadFiles) {
  fixtures::TempFolder temp;
  // The space and the # test both notations: in a URL they must be escaped, since a bare # starts
  // a fragment, while a plain path takes them literally.
  const auto file = temp.path() / "with space #1.txt";
  fixtures::WriteFile(file, "local bytes");
  std::string encoded = temp.path().string() + "/with%20space%20%231.txt";

  struct Case {
    std::string url;
    std::string error;  // empty: the file's bytes arrive
  };
  const Case cases[] = {
      {"file://" + encoded, ""},
      {"file://localhost" + encoded, ""},
      {file.string(), ""},
      {"file://" + temp.path().string() + "/missing.txt", "no such file"},
      {(temp.path() / "missing.txt").string(), "no such file"},
      {"relative/path.txt", "Relative paths are not allowed"},
      {"file://otherhost/etc/hosts", "remote host"},
      {"ftp://127.0.0.1/x", "Unsupported protocol"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto request = WebRequest::Get(c.url);
    request.Send();
    ASSERT_TRUE(WaitDone(request));
    if (c.error.empty()) {
      EXPECT_EQ(request.error(), "");
      EXPECT_EQ(request.text(), "local bytes");
      EXPECT_FLOAT_EQ(request.downloadProgress(), 1.0f);
    } else {
      // Matches only a part of the message, so the text around it may change.
      EXPECT_NE(request.error().find(c.error), std::string::npos) << request.error();
      EXPECT_EQ(request.data(), "");
    }
  }
}

// The path exists but has no bytes to read as a file, so it must give an error and not an empty
// success.
TEST(WebRequestFileTest, RequestOfAFolderIsAnError) {
  fixtures::TempFolder temp;
  auto request = WebRequest::Get(temp.path().string());
  request.Send();
  ASSERT_TRUE(WaitDone(request));
  EXPECT_NE(request.error(), "");
}

}  // namespace
}  // namespace engine
