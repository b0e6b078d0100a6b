// SPDX-License-Identifier: GPL-3.0-or-later
// The FFmpeg module (ffmpeg.so): the Decoder over libavformat and
// libavcodec for the audio of older and other rips that libsndfile does not
// read: Monkey's Audio, WavPack, TAK, ALAC in MP4, Ogg Vorbis and Opus.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/cdaudio/Decoder.h"

namespace cdaudio {

namespace {

constexpr int kCdRate = 44100;
constexpr int kIoBufferBytes = 64 * 1024;

// Only these containers and codecs are ever opened, whatever a file's bytes
// claim: FFmpeg's other demuxers and decoders stay out of reach of a
// hostile image.
constexpr char kFormats[] = "ape,wv,tak,mov,mp4,m4a,ogg";
constexpr char kCodecs[] = "ape,wavpack,tak,alac,vorbis,opus,libopus";

bool Lossy(AVCodecID id) {
  return id == AV_CODEC_ID_VORBIS || id == AV_CODEC_ID_OPUS;
}

std::string ErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  std::string s = text;
  if (!s.empty()) s[0] = char(std::tolower(static_cast<unsigned char>(s[0])));
  return s;
}

// The caller's descriptor as FFmpeg's input, read with pread so the
// descriptor's own offset is never moved.
struct FdInput {
  int fd = -1;
  std::int64_t at = 0;

  static int Read(void* opaque, std::uint8_t* buffer, int size) {
    auto* in = static_cast<FdInput*>(opaque);
    for (;;) {
      const ssize_t got = ::pread(in->fd, buffer, std::size_t(size), off_t(in->at));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return AVERROR(errno);
      if (got == 0) return AVERROR_EOF;
      in->at += got;
      return int(got);
    }
  }

  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto* in = static_cast<FdInput*>(opaque);
    struct stat st {};
    if (::fstat(in->fd, &st) != 0) return AVERROR(errno);
    const std::int64_t size = st.st_size;
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE:
        return size;
      case SEEK_SET:
        break;
      case SEEK_CUR:
        offset += in->at;
        break;
      case SEEK_END:
        offset += size;
        break;
      default:
        return AVERROR(EINVAL);
    }
    if (offset < 0) return AVERROR(EINVAL);
    in->at = offset;
    return offset;
  }
};

// One open file: its container, its audio stream and that stream's decoder.
class Opened {
 public:
  Opened() = default;
  ~Opened() {
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    if (io_ != nullptr) av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;

  // Empty when the file is open, else why not.
  std::string Open(int fd) {
    input_.fd = fd;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
    if (buffer == nullptr) return "out of memory";
    io_ = avio_alloc_context(buffer, kIoBufferBytes, 0, &input_, &FdInput::Read, nullptr,
                             &FdInput::Seek);
    if (io_ == nullptr) {
      av_free(buffer);
      return "out of memory";
    }
    format_ = avformat_alloc_context();
    if (format_ == nullptr) return "out of memory";
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kFormats, 0);
    av_dict_set(&options, "codec_whitelist", kCodecs, 0);
    int r = avformat_open_input(&format_, nullptr, nullptr, &options);
    av_dict_free(&options);
    if (r < 0) return "not audio that can be decoded (" + ErrorText(r) + ")";
    if ((r = avformat_find_stream_info(format_, nullptr)) < 0)
      return "not audio that can be decoded (" + ErrorText(r) + ")";
    const AVCodec* decoder = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream_ < 0) return "holds no audio that can be decoded";
    const AVCodecID id = Stream()->codecpar->codec_id;
    if (id != AV_CODEC_ID_APE && id != AV_CODEC_ID_WAVPACK && id != AV_CODEC_ID_TAK &&
        id != AV_CODEC_ID_ALAC && id != AV_CODEC_ID_VORBIS && id != AV_CODEC_ID_OPUS)
      return std::string(avcodec_get_name(id)) +
             " audio, not one of the kinds a disc image may hold (Monkey's Audio, WavPack, TAK, "
             "ALAC, Vorbis, Opus)";
    if (decoder == nullptr) return "holds no audio that can be decoded";
    codec_ = avcodec_alloc_context3(decoder);
    if (codec_ == nullptr) return "out of memory";
    avcodec_parameters_to_context(codec_, Stream()->codecpar);
    codec_->pkt_timebase = Stream()->time_base;
    AVDictionary* codec_options = nullptr;
    av_dict_set(&codec_options, "codec_whitelist", kCodecs, 0);
    r = avcodec_open2(codec_, decoder, &codec_options);
    av_dict_free(&codec_options);
    if (r < 0) return "cannot be decoded (" + ErrorText(r) + ")";
    return {};
  }

  // Why the stream cannot be played as CD audio, or empty.
  std::string Problem() const {
    const AVCodecParameters* p = Stream()->codecpar;
    // Opus always decodes at 48 kHz; a rip's Opus is played resampled.
    if (p->codec_id != AV_CODEC_ID_OPUS && p->sample_rate != kCdRate)
      return std::to_string(p->sample_rate) + " Hz, a disc image needs 44100 Hz";
    if (p->ch_layout.nb_channels != 2)
      return (p->ch_layout.nb_channels == 1
                  ? std::string("mono")
                  : std::to_string(p->ch_layout.nb_channels) + " channels") +
             ", a disc image needs stereo";
    const int bits = p->bits_per_raw_sample;
    if (!Lossy(p->codec_id) && bits != 0 && bits != 16)
      return std::to_string(bits) + "-bit, a disc image needs 16-bit samples";
    if (!Lossy(p->codec_id) && bits == 0 && av_get_bytes_per_sample(codec_->sample_fmt) != 2)
      return "not 16-bit samples, a disc image needs 16-bit samples";
    return {};
  }

  // The stream's length in CD frames, as the container tells it, less the
  // samples the decoder drops at the start (Opus's pre-skip); -1 when it
  // does not tell. Rounded down: a promise the decoding must keep.
  std::int64_t Frames() const {
    const AVStream* s = Stream();
    const int rate = s->codecpar->sample_rate;
    std::int64_t samples = -1;
    if (s->duration != AV_NOPTS_VALUE && s->duration > 0) {
      samples = av_rescale_q(s->duration, s->time_base, AVRational{1, rate});
    } else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) {
      samples = av_rescale_q(format_->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, rate});
    }
    if (samples < 0 || rate <= 0) return -1;
    samples = std::max<std::int64_t>(0, samples - s->codecpar->initial_padding);
    return av_rescale_rnd(samples, kCdRate, rate, AV_ROUND_DOWN);
  }

  AVStream* Stream() const { return format_->streams[stream_]; }
  AVFormatContext* Format() const { return format_; }
  AVCodecContext* Codec() const { return codec_; }
  int Index() const { return stream_; }

 private:
  FdInput input_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  int stream_ = -1;
};

// Decodes to 16-bit stereo at 44.1 kHz through one resampler set up as the
// ffmpeg tool sets up its own (no dither), so the samples are the tool's.
// Positions are counted in CD frames from the stream's start; a seek goes
// back in the container, decodes from a little before the frame (the
// codec's preroll) and drops what lies before it.
class FfmpegStream final : public DecodedStream {
 public:
  FfmpegStream(std::unique_ptr<Opened> opened, std::int64_t frames)
      : opened_(std::move(opened)), frames_(frames) {
    in_rate_ = opened_->Codec()->sample_rate;
    const int g = std::gcd(in_rate_, kCdRate);
    in_period_ = in_rate_ / g;
    out_period_ = kCdRate / g;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
  }
  ~FfmpegStream() override {
    swr_free(&swr_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
  }
  FfmpegStream(const FfmpegStream&) = delete;
  FfmpegStream& operator=(const FfmpegStream&) = delete;

  bool Start() { return packet_ != nullptr && frame_ != nullptr && ResetResampler(); }

  bool Seek(std::int64_t frame) override {
    if (frame < 0 || frame > frames_) return false;
    // Close ahead: decoding on is cheaper than a seek, and exact.
    if (frame >= position_ && frame - position_ <= kCdRate * 2) return Skip(frame - position_);
    // Back in the container, from the codec's preroll and the resampler's
    // reach before the frame, on a sample where the resampler's phase is
    // the one it has there in a decode from the start.
    const std::int64_t preroll =
        std::max<std::int64_t>(opened_->Codec()->seek_preroll, 0) + in_rate_ / 5;
    std::int64_t in = av_rescale(frame, in_rate_, kCdRate) - preroll;
    for (int attempt = 0; attempt < 3; ++attempt, in -= preroll * 4) {
      if (in <= 0 || attempt == 2) in = 0;
      in -= in % in_period_;
      if (SeekInput(in) && position_ <= frame) return Skip(frame - position_);
      if (in == 0) break;
    }
    return false;
  }

  std::int64_t Read(std::int16_t* out, std::int64_t frames) override {
    frames = std::min(frames, frames_ - position_);
    std::int64_t got = 0;
    while (got < frames) {
      if (pending_at_ == pending_.size() / 2 && !Fill()) break;
      const std::int64_t n =
          std::min<std::int64_t>(frames - got, std::int64_t(pending_.size() / 2 - pending_at_));
      std::memcpy(out + got * 2, pending_.data() + pending_at_ * 2, std::size_t(n) * 4);
      pending_at_ += std::size_t(n);
      got += n;
    }
    position_ += got;
    return got;
  }

 private:
  bool Skip(std::int64_t frames) {
    std::int16_t scratch[4096 * 2];
    while (frames > 0) {
      const std::int64_t n = Read(scratch, std::min<std::int64_t>(frames, 4096));
      if (n <= 0) return false;
      frames -= n;
    }
    return true;
  }

  bool ResetResampler() {
    swr_free(&swr_);
    const AVCodecContext* c = opened_->Codec();
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout in_layout{};
    if (av_channel_layout_copy(&in_layout, &c->ch_layout) < 0 ||
        in_layout.order == AV_CHANNEL_ORDER_UNSPEC)
      av_channel_layout_default(&in_layout, c->ch_layout.nb_channels);
    const int r = swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_S16, kCdRate, &in_layout,
                                      c->sample_fmt, in_rate_, 0, nullptr);
    av_channel_layout_uninit(&in_layout);
    flushed_ = false;
    return r >= 0 && swr_init(swr_) >= 0;
  }

  // Moves the container to input sample `in` (a multiple of the resampler's
  // period) or before it; decodes on to `in` and sets the position there.
  bool SeekInput(std::int64_t in) {
    const AVStream* s = opened_->Stream();
    const std::int64_t ts =
        av_rescale_q(in, AVRational{1, in_rate_}, s->time_base) +
        (s->start_time != AV_NOPTS_VALUE && s->start_time > 0 ? s->start_time : 0);
    if (av_seek_frame(opened_->Format(), opened_->Index(), ts, AVSEEK_FLAG_BACKWARD) < 0)
      return false;
    avcodec_flush_buffers(opened_->Codec());
    if (!ResetResampler()) return false;
    pending_.clear();
    pending_at_ = 0;
    draining_ = false;
    sync_ = in;
    const bool filled = Fill();
    // Fill set the position where the decoding was taken up.
    return filled || position_ == frames_;
  }

  // Decodes the next frame's samples into `pending_`; false at the end.
  bool Fill() {
    pending_.clear();
    pending_at_ = 0;
    for (;;) {
      int r = avcodec_receive_frame(opened_->Codec(), frame_);
      if (r == 0) {
        const bool any = Convert(frame_);
        av_frame_unref(frame_);
        if (any) return true;
        continue;
      }
      if (r == AVERROR_EOF) return Flush();
      if (r != AVERROR(EAGAIN)) return false;
      if (draining_) return Flush();
      r = av_read_frame(opened_->Format(), packet_);
      if (r < 0) {
        // The end (or a read that failed): what the decoder holds is still
        // to come.
        avcodec_send_packet(opened_->Codec(), nullptr);
        draining_ = true;
        continue;
      }
      if (packet_->stream_index == opened_->Index()) {
        // A damaged packet is left out, as the ffmpeg tool leaves it.
        avcodec_send_packet(opened_->Codec(), packet_);
      }
      av_packet_unref(packet_);
    }
  }

  // What the resampler still holds at the end.
  bool Flush() {
    if (flushed_ || sync_ >= 0) return false;
    flushed_ = true;
    return Resample(nullptr, 0);
  }

  bool Convert(const AVFrame* f) {
    const std::uint8_t* planes[AV_NUM_DATA_POINTERS] = {};
    const int channels = f->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(AVSampleFormat(f->format)) != 0;
    const int bytes = av_get_bytes_per_sample(AVSampleFormat(f->format));
    for (int c = 0; c < (planar ? channels : 1) && c < AV_NUM_DATA_POINTERS; ++c)
      planes[c] = f->extended_data[c];
    int count = f->nb_samples;
    if (sync_ >= 0) {
      // The first frame after a seek: where it lies decides the position.
      const std::int64_t pts = f->best_effort_timestamp;
      if (pts == AV_NOPTS_VALUE) return false;
      const AVStream* s = opened_->Stream();
      const std::int64_t start =
          s->start_time != AV_NOPTS_VALUE && s->start_time > 0 ? s->start_time : 0;
      std::int64_t at = av_rescale_q(pts - start, s->time_base, AVRational{1, in_rate_});
      if (at + count <= sync_) return false;
      // Take up on the first sample of the resampler's period at or after
      // both the frame's start and where the seek was meant to land.
      std::int64_t from = std::max(at, sync_);
      from += (in_period_ - from % in_period_) % in_period_;
      if (from >= at + count) return false;
      const int skip = int(from - at);
      for (int c = 0; c < (planar ? channels : 1); ++c)
        planes[c] += std::ptrdiff_t(skip) * bytes * (planar ? 1 : channels);
      count -= skip;
      position_ = from / in_period_ * out_period_;
      sync_ = -1;
    }
    return Resample(planes, count);
  }

  bool Resample(const std::uint8_t** planes, int count) {
    const int room = swr_get_out_samples(swr_, count);
    if (room <= 0) return false;
    pending_.resize(std::size_t(room) * 2);
    auto* out = reinterpret_cast<std::uint8_t*>(pending_.data());
    const int made = swr_convert(swr_, &out, room, planes, count);
    pending_.resize(std::size_t(std::max(made, 0)) * 2);
    return made > 0;
  }

  const std::unique_ptr<Opened> opened_;
  const std::int64_t frames_;
  int in_rate_ = kCdRate;
  int in_period_ = 1, out_period_ = 1;  // samples in and out between equal phases
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwrContext* swr_ = nullptr;
  std::vector<std::int16_t> pending_;  // decoded, interleaved
  std::size_t pending_at_ = 0;         // frames of it already read
  std::int64_t position_ = 0;          // CD frame of the next frame read
  std::int64_t sync_ = -1;             // after a seek: the input sample to take up at
  bool draining_ = false;
  bool flushed_ = false;
};

class FfmpegFileDecoder final : public Decoder {
 public:
  FfmpegFileDecoder() { av_log_set_level(AV_LOG_QUIET); }

  std::string Probe(int fd, std::int64_t* frames) const override {
    Opened opened;
    if (std::string p = opened.Open(fd); !p.empty()) return p;
    if (std::string p = opened.Problem(); !p.empty()) return p;
    const std::int64_t n = opened.Frames();
    if (n < 0) return "its length cannot be told without decoding all of it";
    *frames = n;
    return {};
  }

  std::unique_ptr<DecodedStream> Open(int fd) const override {
    auto opened = std::make_unique<Opened>();
    if (!opened->Open(fd).empty() || !opened->Problem().empty()) return nullptr;
    const std::int64_t n = opened->Frames();
    if (n < 0) return nullptr;
    auto stream = std::make_unique<FfmpegStream>(std::move(opened), n);
    if (!stream->Start()) return nullptr;
    return stream;
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const Decoder* quorvane_ffmpeg_decoder() {
  static const FfmpegFileDecoder decoder;
  return &decoder;
}

}  // namespace cdaudio
