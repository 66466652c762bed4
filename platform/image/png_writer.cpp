#include "platform/image/png_writer.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace zk::png {

namespace {

std::size_t BytesPerPixel(PixelFormat format) { return format == PixelFormat::kRgb ? 3 : 1; }

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng's simplified writer keeps its state behind png_image; this frees it
// on every way out (it is a no-op once the writer has freed it itself).
class PngImage {
 public:
  PngImage() {
    std::memset(&image_, 0, sizeof image_);
    image_.version = PNG_IMAGE_VERSION;
  }
  ~PngImage() { png_image_free(&image_); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;

  png_image* get() { return &image_; }

 private:
  png_image image_;
};

// The temporary file beside the target; removed unless Keep() is called.
class TempFile {
 public:
  explicit TempFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~TempFile() {
    if (!kept_) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  std::filesystem::path path_;
  bool kept_ = false;
};

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

std::optional<std::string> WritePngFile(const std::filesystem::path& path, const ImageView& image) {
  const std::size_t rowBytes = std::size_t{image.width} * BytesPerPixel(image.format);
  if (image.width == 0 || image.height == 0 || image.pixels.size() != rowBytes * image.height) {
    return "image size does not match its pixels";
  }

  // mkstemp creates the name exclusively (O_EXCL), so it never opens an
  // existing file or link.
  std::string pattern = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return Errno("cannot create a file in " + path.parent_path().string());
  TempFile temp(pattern);
  File file(::fdopen(fd, "wb"));
  if (!file) {
    ::close(fd);
    return Errno("cannot open " + temp.path().string());
  }

  PngImage png;
  png.get()->width = image.width;
  png.get()->height = image.height;
  png.get()->format = image.format == PixelFormat::kRgb ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  if (png_image_write_to_stdio(png.get(), file.get(), 0, image.pixels.data(),
                               static_cast<png_int_32>(rowBytes), nullptr) == 0) {
    return std::string("PNG encoding failed: ") + png.get()->message;
  }
  // mkstemp leaves the file private; an image is for anyone to read.
  if (::fchmod(fd, 0644) != 0) return Errno("cannot write " + temp.path().string());
  if (std::fclose(file.release()) != 0) return Errno("cannot write " + temp.path().string());
  if (std::rename(temp.path().c_str(), path.c_str()) != 0) return Errno("cannot write " + path.string());
  temp.Keep();
  return std::nullopt;
}

}  // namespace zk::png
