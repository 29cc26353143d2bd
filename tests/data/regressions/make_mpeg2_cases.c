/* Writes the MPEG-2 cases of this folder, each 3 mid-grey pictures:
 * - unknown_colour_matrix.m2v: 16x16, its sequence display extension declares colour matrix 64,
 *   a number no standard assigns; MPEG-2 decoders pass it on as it is.
 * - narrow_picture.m2v: 10x6, narrower than the blocks swscale converts a row in, so it writes
 *   past the end of each row of an unpadded destination.
 * Build and run once:
 *   cc make_mpeg2_cases.c $(pkg-config --cflags --libs libavcodec libavutil) && ./a.out
 */
#include <libavcodec/avcodec.h>
#include <stdio.h>
#include <string.h>

static void drain(AVCodecContext* codec, AVPacket* packet, FILE* out)
{
    while (avcodec_receive_packet(codec, packet) == 0) {
        fwrite(packet->data, 1, (size_t)packet->size, out);
        av_packet_unref(packet);
    }
}

static int write_case(const char* name, int width, int height, int colour_matrix)
{
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->width = width;
    codec->height = height;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->time_base = (AVRational){1, 25};
    codec->framerate = (AVRational){25, 1};
    codec->gop_size = 1;
    if (colour_matrix >= 0) {
        codec->colorspace = colour_matrix;
        codec->color_primaries = AVCOL_PRI_BT709;
        codec->color_trc = AVCOL_TRC_BT709;
    }
    if (avcodec_open2(codec, encoder, NULL) < 0)
        return 1;
    AVFrame* picture = av_frame_alloc();
    picture->format = codec->pix_fmt;
    picture->width = codec->width;
    picture->height = codec->height;
    av_frame_get_buffer(picture, 0);
    AVPacket* packet = av_packet_alloc();
    FILE* out = fopen(name, "wb");
    for (int i = 0; i < 3; ++i) {
        av_frame_make_writable(picture);
        for (int plane = 0; plane < 3; ++plane)
            memset(picture->data[plane], 128, (size_t)picture->linesize[plane] * (size_t)(plane ? (height + 1) / 2 : height));
        picture->pts = i;
        avcodec_send_frame(codec, picture);
        drain(codec, packet, out);
    }
    avcodec_send_frame(codec, NULL);
    drain(codec, packet, out);
    fclose(out);
    av_packet_free(&packet);
    av_frame_free(&picture);
    avcodec_free_context(&codec);
    return 0;
}

int main(void)
{
    return write_case("unknown_colour_matrix.m2v", 16, 16, 64) ||
           write_case("narrow_picture.m2v", 10, 6, -1);
}
