/*
 * Reads AVI movies through FFmpeg, giving pictures one at a time as RGB 5-6-5 and the sound as one
 * block of 16-bit samples. A StreamDecoder opens one stream of a file and hands out its decoded
 * frames through next, which may be called only after open has succeeded. movie_open and
 * movie_sound each use their own StreamDecoder, so picture and sound are read independently.
 * movie_next_frame scales each frame into the caller's pixels and reports its time, while
 * movie_sound decodes in a loop up to a length limit.
 */
#include "platform/movie_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace plat {

namespace {

// The movie file as FFmpeg's only input: read through our own opened file, so the demuxer sees
// one stream of bytes and can name no other file or protocol.
struct FileSource {
    std::FILE* file = nullptr;
    // Taken once when the file is opened; it answers FFmpeg's question for the stream length.
    int64_t size = 0;
};

int source_read(void* opaque, uint8_t* buf, int size) {
    auto* source = static_cast<FileSource*>(opaque);
    const std::size_t got = std::fread(buf, 1, static_cast<std::size_t>(size), source->file);
    // FFmpeg expects AVERROR_EOF rather than 0 at the end. A short read is passed on as it is, and
    // a read error with no bytes counts as the end.
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

int64_t source_seek(void* opaque, int64_t offset, int whence) {
    auto* source = static_cast<FileSource*>(opaque);
    // AVSEEK_FORCE is a flag added to the mode, so it has to be removed before the comparisons.
    whence &= ~AVSEEK_FORCE;
    // A question for the length, not a seek: the file position stays where it is.
    if (whence == AVSEEK_SIZE) return source->size;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return AVERROR(EINVAL);
    if (::fseeko(source->file, static_cast<off_t>(offset), whence) != 0) return AVERROR(EIO);
    // The callback has to return the new position, which fseeko does not give.
    return ::ftello(source->file);
}

// Any further file or URL the demuxer asks for (a reference, an index, a segment) is refused.
int refuse_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

// True when the file starts as a RIFF AVI file does.
bool looks_like_avi(std::FILE* file) {
    uint8_t head[12] = {};
    // Bytes 4 to 7 hold the RIFF size and are not compared. A file shorter than 12 bytes fails.
    const bool avi = std::fread(head, 1, sizeof head, file) == sizeof head &&
                     std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "AVI ", 4) == 0;
    // Rewinds whatever the outcome, because the demuxer reads on from the current position and
    // needs the header again.
    return std::fseek(file, 0, SEEK_SET) == 0 && avi;
}

constexpr int kIoBufferSize = 32 * 1024;

// One opened stream of a file with its decoder; frees everything it holds.
struct StreamDecoder {
    // The I/O context keeps the address of this member, so an opened StreamDecoder must stay where
    // it is and not be copied.
    FileSource source;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    // Set once the input has ended; from then on next only collects the frames the decoder still
    // holds.
    bool flushing = false;

    // Also cleans up after an open that failed halfway, as the free functions accept null. The
    // order matters: the demuxer goes before the I/O context it reads from, and the file goes
    // last. The buffer is freed through io because FFmpeg may have replaced the one allocated in
    // open.
    ~StreamDecoder() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
        if (source.file) std::fclose(source.file);
    }

    // Each failure sets a reason, if wanted, and returns at once; what has been acquired so far is
    // left to the destructor. Meant to be called once per object.
    bool open(const std::string& path, AVMediaType type, std::string* why) {
        auto fail = [&](const char* reason) {
            if (why) *why = reason;
            return false;
        };
        source.file = std::fopen(path.c_str(), "rb");
        if (!source.file) return fail("cannot be opened");
        struct stat st {};
        // Asks about the opened handle, not the path, so the answer concerns the very file that
        // will be read.
        if (::fstat(::fileno(source.file), &st) != 0 || !S_ISREG(st.st_mode))
            return fail("not a regular file");
        source.size = st.st_size;
        if (!looks_like_avi(source.file)) return fail("not an AVI movie");
        auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
        if (!buffer) return fail("out of memory");
        io = avio_alloc_context(buffer, kIoBufferSize, 0, &source, source_read, nullptr,
                                source_seek);
        if (!io) {
            // No context has taken the buffer over yet, so the destructor would not find it.
            av_free(buffer);
            return fail("out of memory");
        }
        format = avformat_alloc_context();
        if (!format) return fail("out of memory");
        format->pb = io;
        // Tells FFmpeg that the I/O context belongs to the caller, so closing the demuxer leaves
        // it for the destructor.
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        format->io_open = refuse_open;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "none", 0);
        av_dict_set(&options, "format_whitelist", "avi", 0);
        // On failure FFmpeg frees the context and sets format to null, which the destructor
        // accepts. Options it did not use remain in the dictionary and are freed next.
        const int opened = avformat_open_input(&format, "", av_find_input_format("avi"), &options);
        av_dict_free(&options);
        if (opened != 0) return fail("not an AVI movie");
        if (avformat_find_stream_info(format, nullptr) < 0) return fail("no stream information");
        const AVCodec* decoder = nullptr;
        // Picks the stream and its decoder together. A movie without sound fails here when audio
        // is asked for.
        stream = av_find_best_stream(format, type, -1, -1, &decoder, 0);
        if (stream < 0 || !decoder) return fail("no decodable stream");
        codec = avcodec_alloc_context3(decoder);
        if (!codec || avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0)
            return fail("decoder cannot be set up");
        if (avcodec_open2(codec, decoder, nullptr) != 0) return fail("decoder cannot be opened");
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (!packet || !frame) return fail("out of memory");
        return true;
    }

    // The next decoded frame of the stream into `frame`; false at the end or on an error.
    bool next() {
        // Asks the decoder for a frame before feeding it, since one packet may give no frame or
        // several. EAGAIN means it needs more input; any other error, the end included, finishes
        // the stream.
        for (;;) {
            const int got = avcodec_receive_frame(codec, frame);
            if (got == 0) return true;
            if (got != AVERROR(EAGAIN) || flushing) return false;
            int read = 0;
            // Drops the packets of other streams; on a match the loop ends with the packet still
            // held.
            while ((read = av_read_frame(format, packet)) == 0 && packet->stream_index != stream)
                av_packet_unref(packet);
            // The end of the file or a read error. The null packet makes the decoder give out the
            // frames it was holding back.
            if (read < 0) {
                flushing = true;
                if (avcodec_send_packet(codec, nullptr) < 0) return false;
                continue;
            }
            const int sent = avcodec_send_packet(codec, packet);
            // The decoder keeps its own reference to the data, so the packet can be emptied for
            // the next read.
            av_packet_unref(packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) return false;
        }
    }
};

}  // namespace

struct MovieDecoder {
    StreamDecoder video;
    SwsContext* scaler = nullptr;
    int width = 0;
    int height = 0;
    ~MovieDecoder() { sws_freeContext(scaler); }
};

void MovieDecoderDeleter::operator()(MovieDecoder* movie) const {
    // Goes back into a plain unique_ptr, whose deletion frees the scaler first and then, through
    // StreamDecoder, the file and decoder.
    std::unique_ptr<MovieDecoder> owned(movie);
}

MoviePtr movie_open(const std::string& host_path, int width, int height, std::string* why) {
    // A damaged file is told of in one line by the caller, not in the libraries' own words.
    av_log_set_level(AV_LOG_QUIET);
    // Released and wrapped again because MoviePtr has its own deleter. From here on each early
    // return frees the movie.
    MoviePtr movie(std::make_unique<MovieDecoder>().release());
    if (!movie->video.open(host_path, AVMEDIA_TYPE_VIDEO, why)) return nullptr;
    const AVCodecContext* c = movie->video.codec;
    if (c->width <= 0 || c->height <= 0 || width <= 0 || height <= 0) {
        if (why) *why = "no picture size";
        return nullptr;
    }
    // The size the caller wants, not the movie's own; each frame is scaled to it.
    movie->width = width;
    movie->height = height;
    return movie;
}

bool movie_next_frame(MovieDecoder* movie, uint16_t* pixels, int32_t pitch, uint32_t* time_ms) {
    // A row needs two bytes per pixel: a width of 320 asks for a pitch of at least 640.
    if (!movie || !pixels || pitch < movie->width * 2) return false;
    if (!movie->video.next()) return false;
    const AVFrame* f = movie->video.frame;
    if (f->width <= 0 || f->height <= 0) return false;
    // Reuses the scaler while size and format stay the same and replaces it when a frame differs,
    // so a change within the stream is handled.
    movie->scaler = sws_getCachedContext(
        movie->scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), movie->width,
        movie->height, AV_PIX_FMT_RGB565LE, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!movie->scaler) return false;
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(pixels), nullptr, nullptr, nullptr};
    int strides[4] = {pitch, 0, 0, 0};
    // sws_scale returns the number of rows written; anything but the full height counts as a
    // failure.
    if (sws_scale(movie->scaler, f->data, f->linesize, 0, f->height, planes, strides) !=
        movie->height)
        return false;
    const AVStream* s = movie->video.format->streams[movie->video.stream];
    // Times count from the stream's start. With a time base of 1/25, a timestamp of 50 and a start
    // of 0, the result is 2000 ms.
    int64_t pts = f->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = 0;
    if (s->start_time != AV_NOPTS_VALUE) pts -= s->start_time;
    const double ms = pts * av_q2d(s->time_base) * 1000.0;
    // Negative or non-finite times become 0, and the cap of 4.0e9 keeps the value within uint32_t,
    // where converting a larger double would be undefined.
    if (time_ms)
        *time_ms = ms > 0 && std::isfinite(ms) ? static_cast<uint32_t>(std::min(ms, 4.0e9)) : 0;
    return true;
}

std::vector<int16_t> movie_sound(const std::string& host_path, int rate, int channels) {
    std::vector<int16_t> out;
    if (rate <= 0 || (channels != 1 && channels != 2)) return out;
    StreamDecoder audio;
    if (!audio.open(host_path, AVMEDIA_TYPE_AUDIO, nullptr)) return out;
    AVChannelLayout out_layout;
    av_channel_layout_default(&out_layout, channels);
    SwrContext* resampler = nullptr;
    if (swr_alloc_set_opts2(&resampler, &out_layout, AV_SAMPLE_FMT_S16, rate,
                            &audio.codec->ch_layout, audio.codec->sample_fmt,
                            audio.codec->sample_rate, 0, nullptr) != 0 ||
        swr_init(resampler) < 0) {
        // Reached when either step fails; swr_free accepts a null resampler.
        swr_free(&resampler);
        return out;
    }
    // Counts single samples over all channels: at a rate of 22050 in stereo, each second adds
    // 44100.
    const std::size_t limit = static_cast<std::size_t>(rate) * MOVIE_SOUND_LIMIT_SECONDS * channels;
    while (out.size() < limit && audio.next()) {
        const AVFrame* f = audio.frame;
        // An upper bound that includes samples still waiting in the resampler, so the real count
        // may be lower.
        const int room = swr_get_out_samples(resampler, f->nb_samples);
        if (room <= 0) continue;
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(room) * channels);
        uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + at);
        const int got = swr_convert(resampler, &dst, room,
                                    const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        // Cuts the vector back to what was written. Counts are per channel: with room 1200 and got
        // 1152 in stereo it grows by 2400 and keeps 2304. An error keeps nothing of this frame.
        out.resize(at + static_cast<std::size_t>(got > 0 ? got : 0) * channels);
    }
    // The last frame may overshoot. The limit is a multiple of channels, so no stereo pair is
    // split.
    if (out.size() > limit) out.resize(limit);
    swr_free(&resampler);
    return out;
}

}  // namespace plat
