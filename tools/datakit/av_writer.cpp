/*
 * Encodes generated samples and pictures into media files with FFmpeg. Both writers go the same
 * way: Output::open picks the container, add sets up each stream, begin opens the file and writes
 * the header, send encodes frames and writes packets, and finish drains the encoders and writes
 * the trailer. The order matters, because the streams must be in place before the header is
 * written. A failing step makes the writer return false, and Output's destructor frees what was
 * built so far; a partly written file may stay on disk.
 */
#include "datakit/av_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace datakit {

namespace {

// One output file with its streams; frees everything it holds.
struct Output {
    AVFormatContext* format = nullptr;
    std::vector<AVCodecContext*> codecs;
    std::vector<AVStream*> streams;
    AVPacket* packet = nullptr;
    bool header_written = false;

    // Works on a half-built output too: the FFmpeg free calls accept null contexts. The file
    // handle is closed first, since freeing the format context does not close it.
    ~Output() {
        for (AVCodecContext*& c : codecs) avcodec_free_context(&c);
        av_packet_free(&packet);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    bool open(const std::string& path, const char* muxer) {
        packet = av_packet_alloc();
        return packet &&
               avformat_alloc_output_context2(&format, nullptr, muxer, path.c_str()) >= 0 && format;
    }

    // A stream with its encoder, configured by `setup` before it is opened; its index or -1.
    template <typename Setup>
    int add(const char* encoder_name, Setup setup) {
        const AVCodec* codec = avcodec_find_encoder_by_name(encoder_name);
        if (!codec) return -1;
        AVStream* s = avformat_new_stream(format, nullptr);
        AVCodecContext* c = avcodec_alloc_context3(codec);
        if (!s || !c) {
            avcodec_free_context(&c);
            return -1;
        }
        // Stored before the steps that can fail, so the destructor frees the context on the early
        // return.
        codecs.push_back(c);
        setup(c);
        // Such containers want the codec headers in the stream parameters; the flag has to be set
        // before avcodec_open2.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(c, codec, nullptr) < 0 ||
            avcodec_parameters_from_context(s->codecpar, c) < 0)
            return -1;
        // Only a wish: avformat_write_header may choose another time base, which is why send()
        // rescales.
        s->time_base = c->time_base;
        streams.push_back(s);
        return static_cast<int>(streams.size()) - 1;
    }

    bool begin(const std::string& path) {
        if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
        header_written = avformat_write_header(format, nullptr) >= 0;
        return header_written;
    }

    // Sends a frame (null to flush) and writes every packet that comes out.
    bool send(int index, const AVFrame* frame) {
        AVCodecContext* c = codecs[static_cast<std::size_t>(index)];
        if (avcodec_send_frame(c, frame) < 0) return false;
        for (;;) {
            const int got = avcodec_receive_packet(c, packet);
            // EAGAIN means the encoder wants more input before it gives a packet, and EOF that a
            // flush is complete; neither is a failure.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return false;
            av_packet_rescale_ts(packet, c->time_base,
                                 streams[static_cast<std::size_t>(index)]->time_base);
            packet->stream_index = streams[static_cast<std::size_t>(index)]->index;
            // This call takes over the packet's data and leaves the packet empty for the next
            // round.
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
    }

    bool finish() {
        // Encoders can hold frames back, so each gets a null frame before the trailer. It takes no
        // more frames after that.
        for (std::size_t i = 0; i < codecs.size(); ++i)
            if (!send(static_cast<int>(i), nullptr)) return false;
        return av_write_trailer(format) >= 0;
    }
};

struct Frame {
    AVFrame* f = av_frame_alloc();
    ~Frame() { av_frame_free(&f); }
};

// Sends mono samples in the encoder's frame size; `put` writes n samples into the frame.
template <typename Put>
bool send_audio(Output& out, int index, std::size_t total, Put put) {
    AVCodecContext* c = out.codecs[static_cast<std::size_t>(index)];
    const int chunk = c->frame_size > 0 ? c->frame_size : 1024;
    Frame frame;
    if (!frame.f) return false;
    for (std::size_t at = 0; at < total; at += static_cast<std::size_t>(chunk)) {
        const int n =
            static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(chunk), total - at));
        // The encoder may still hold the last buffer, so each chunk gets a new one; the unref also
        // clears the fields, which are then set again.
        av_frame_unref(frame.f);
        // A fixed-size encoder gets a full frame with silence at the end. With 2500 samples and
        // chunks of 1024 the last has n = 452: it is sent as 1024 samples with 572 zeros, or as
        // 452 if the encoder has no fixed size.
        frame.f->nb_samples = c->frame_size > 0 ? chunk : n;
        frame.f->format = c->sample_fmt;
        frame.f->sample_rate = c->sample_rate;
        if (av_channel_layout_copy(&frame.f->ch_layout, &c->ch_layout) < 0 ||
            av_frame_get_buffer(frame.f, 0) < 0)
            return false;
        std::memset(frame.f->data[0], 0, static_cast<std::size_t>(frame.f->linesize[0]));
        put(frame.f->data[0], at, n);
        // Times count samples, which fits the 1 / rate time base both writers set.
        frame.f->pts = static_cast<int64_t>(at);
        if (!out.send(index, frame.f)) return false;
    }
    return true;
}

}  // namespace

bool write_ogg_vorbis(const std::string& path, const std::vector<float>& samples, int rate) {
    Output out;
    if (!out.open(path, "ogg")) return false;
    const int a = out.add("libvorbis", [&](AVCodecContext* c) {
        c->sample_fmt = AV_SAMPLE_FMT_FLTP;
        c->sample_rate = rate;
        av_channel_layout_default(&c->ch_layout, 1);
        c->time_base = {1, rate};
        c->bit_rate = 48000;
    });
    if (a < 0 || !out.begin(path)) return false;
    const bool sent = send_audio(out, a, samples.size(), [&](uint8_t* dst, std::size_t at, int n) {
        std::memcpy(dst, samples.data() + at, static_cast<std::size_t>(n) * sizeof(float));
    });
    return sent && out.finish();
}

bool write_avi(const std::string& path, const AviMovie& m) {
    if (m.width <= 0 || m.height <= 0 || m.frames_per_second <= 0 || !m.draw) return false;
    Output out;
    if (!out.open(path, "avi")) return false;
    const int v = out.add("mpeg4", [&](AVCodecContext* c) {
        c->width = m.width;
        c->height = m.height;
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->time_base = {1, m.frames_per_second};
        c->framerate = {m.frames_per_second, 1};
        c->gop_size = 12;
        c->bit_rate = 800000;
    });
    int a = -1;
    if (!m.sound.empty()) {
        a = out.add("pcm_s16le", [&](AVCodecContext* c) {
            c->sample_fmt = AV_SAMPLE_FMT_S16;
            c->sample_rate = m.sound_rate;
            av_channel_layout_default(&c->ch_layout, 1);
            c->time_base = {1, m.sound_rate};
        });
        if (a < 0) return false;
    }
    if (v < 0 || !out.begin(path)) return false;

    SwsContext* scaler =
        sws_getContext(m.width, m.height, AV_PIX_FMT_RGB24, m.width, m.height, AV_PIX_FMT_YUV420P,
                       SWS_BILINEAR, nullptr, nullptr, nullptr);
    Frame frame;
    bool ok = scaler && frame.f;
    if (ok) {
        frame.f->format = AV_PIX_FMT_YUV420P;
        frame.f->width = m.width;
        frame.f->height = m.height;
        ok = av_frame_get_buffer(frame.f, 0) >= 0;
    }
    std::vector<uint8_t> rgb(static_cast<std::size_t>(m.width) * m.height * 3);
    for (int i = 0; ok && i < m.frame_count; ++i) {
        std::fill(rgb.begin(), rgb.end(), 0);
        m.draw(i, rgb);
        const uint8_t* src[1] = {rgb.data()};
        const int stride[1] = {m.width * 3};
        // The encoder may still refer to the previous picture's buffer; writing to it without this
        // call could change a picture not yet encoded.
        ok = av_frame_make_writable(frame.f) >= 0 &&
             sws_scale(scaler, src, stride, 0, m.height, frame.f->data, frame.f->linesize) ==
                 m.height;
        frame.f->pts = i;
        ok = ok && out.send(v, frame.f);
    }
    sws_freeContext(scaler);
    // The sound follows after the last picture with times from 0 again, so both start together.
    // Its length is not fitted to the pictures: 45 pictures at 15 per second last 3 seconds, which
    // takes 66150 samples at 22050.
    if (ok && a >= 0)
        ok = send_audio(out, a, m.sound.size(), [&](uint8_t* dst, std::size_t at, int n) {
            std::memcpy(dst, m.sound.data() + at, static_cast<std::size_t>(n) * sizeof(int16_t));
        });
    return ok && out.finish();
}

}  // namespace datakit
