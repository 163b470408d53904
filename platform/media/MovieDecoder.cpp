#include "platform/media/MovieDecoder.hpp"

#include <cmath>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace pellix::media {
namespace {
// The threads a movie of `pixels` a frame decodes on (0: as many as the CPUs this process may
// use). A small frame decodes faster than threads start and stop. Up to high definition (1280 ×
// 720) two threads halve a frame's wait at no cost we can measure, where all eight of a machine
// cost a third more processor time for a playing movie, spent waking threads and passing frames.
int decodeThreadsFor(long long pixels) {
    if (pixels < 640 * 480) return 1;
    return pixels < 1920 * 1080 ? 2 : 0;
}

std::string ffmpegMessage(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}
}  // namespace

core::Result<std::unique_ptr<MovieDecoder>> MovieDecoder::open(const std::filesystem::path& file) {
    // Failures come back as our own messages; FFmpeg's console lines would only repeat them.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    std::unique_ptr<MovieDecoder> movie(new MovieDecoder);
    int code = avformat_open_input(&movie->format_, file.c_str(), nullptr, nullptr);
    if (code < 0) return core::Error{"cannot open it: " + ffmpegMessage(code)};
    // An MPEG-4 file's header describes its video, frame order included (the demuxer finds the
    // reorder depth in its composition offsets): no frames need decoding to learn its streams,
    // which costs as much again as opening. Other containers are probed.
    const auto described = [&] {
        if (std::strcmp(movie->format_->iformat->name, "mov,mp4,m4a,3gp,3g2,mj2") != 0) return false;
        for (unsigned i = 0; i < movie->format_->nb_streams; ++i) {
            const AVStream* s = movie->format_->streams[i];
            if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && s->codecpar->width > 0 && s->codecpar->height > 0 &&
                s->codecpar->codec_id != AV_CODEC_ID_NONE && s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0)
                return true;
        }
        return false;
    };
    if (!described() && (code = avformat_find_stream_info(movie->format_, nullptr)) < 0)
        return core::Error{"cannot read its streams: " + ffmpegMessage(code)};
    const AVCodec* codec = nullptr;
    movie->stream_ = av_find_best_stream(movie->format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (movie->stream_ < 0 || !codec) return core::Error{"it has no video that can be decoded"};
    AVStream* stream = movie->format_->streams[movie->stream_];
    movie->codec_ = avcodec_alloc_context3(codec);
    if (!movie->codec_ || avcodec_parameters_to_context(movie->codec_, stream->codecpar) < 0)
        return core::Error{"its video decoder cannot be set up"};
    movie->codec_->thread_count = decodeThreadsFor(static_cast<long long>(stream->codecpar->width) * stream->codecpar->height);
    movie->onWorkers_ = movie->codec_->thread_count != 1;
    // Frames decode on the workers while the caller draws the one before.
    movie->codec_->thread_type = FF_THREAD_FRAME;
    if ((code = avcodec_open2(movie->codec_, codec, nullptr)) < 0)
        return core::Error{"its video decoder cannot be opened: " + ffmpegMessage(code)};
    movie->frame_ = av_frame_alloc();
    movie->packet_ = av_packet_alloc();
    if (!movie->frame_ || !movie->packet_) return core::Error{"out of memory"};

    const AVRational rate = av_guess_frame_rate(movie->format_, stream, nullptr);
    movie->frameRate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    if (stream->nb_frames > 0) {
        movie->frameCount_ = stream->nb_frames;
    } else if (movie->frameRate_ > 0) {
        double seconds = movie->format_->duration > 0 ? double(movie->format_->duration) / AV_TIME_BASE : 0;
        if (seconds <= 0 && stream->duration > 0) seconds = double(stream->duration) * av_q2d(stream->time_base);
        movie->frameCount_ = static_cast<long long>(std::floor(seconds * movie->frameRate_ + 0.5));
    }
    return movie;
}

MovieDecoder::~MovieDecoder() {
    sws_freeContext(converter_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
}

bool MovieDecoder::decodeNext() {
    while (true) {
        const int received = avcodec_receive_frame(codec_, frame_);
        if (received == 0) return true;
        if (received != AVERROR(EAGAIN) || draining_) return false;
        int read;
        while ((read = av_read_frame(format_, packet_)) >= 0 && packet_->stream_index != stream_) av_packet_unref(packet_);
        if (read < 0) {
            // The file's end (or a cut in it): what the decoder still holds comes out, then the end.
            draining_ = true;
            avcodec_send_packet(codec_, nullptr);
            continue;
        }
        const int sent = avcodec_send_packet(codec_, packet_);
        av_packet_unref(packet_);
        // A damaged packet is passed over, as players do; the frames after it may still decode.
        if (sent < 0 && sent != AVERROR_INVALIDDATA) return false;
    }
}

bool MovieDecoder::convert(img::Bitmap& into, int width, int height) {
    // Only a smaller picture is made here: enlarging is left to the compositor, whose scaling is
    // far quicker than the converter's, and the frame's own size only converts.
    if (width <= 0 || height <= 0 || width >= frame_->width || height >= frame_->height) {
        width = frame_->width;
        height = frame_->height;
    }
    if (into.width() != width || into.height() != height) {
        // The converter writes whole blocks of pixels, up to a few dozen bytes past the last one:
        // the picture's rows are followed by spare ones that take them.
        const int spareRows = 1 + 64 / (width * 4);
        into = img::Bitmap(cv::Mat(height + spareRows, width, CV_8UC4).rowRange(0, height));
    }
    const bool shrinking = width < frame_->width;
    converter_ = sws_getCachedContext(converter_, frame_->width, frame_->height, static_cast<AVPixelFormat>(frame_->format),
                                      width, height, AV_PIX_FMT_BGRA, shrinking ? SWS_AREA : SWS_BICUBIC, nullptr,
                                      nullptr, nullptr);
    std::uint8_t* planes[4] = {into.row(0), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(into.bytesPerRow()), 0, 0, 0};
    return converter_ && sws_scale(converter_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides) == height;
}

bool MovieDecoder::next(img::Bitmap* into, int width, int height) {
    if (!decodeNext()) return false;
    const bool converted = !into || convert(*into, width, height);
    av_frame_unref(frame_);
    return converted;
}

bool MovieDecoder::rewind() {
    const AVStream* stream = format_->streams[stream_];
    const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    if (av_seek_frame(format_, stream_, start, AVSEEK_FLAG_BACKWARD) < 0) return false;
    avcodec_flush_buffers(codec_);
    draining_ = false;
    return true;
}

}  // namespace pellix::media
