#include "core/console_stubs.h"

void emu_set_priority(int32_t /*id*/, int32_t /*priority*/) {}
int32_t emu_screen_enable(int32_t /*mask*/) { return 0; }
void emu_stub_gfx_c(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/, int32_t /*d*/) {}
void emu_stub_gfx_d(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/, int32_t /*d*/) {}
void emu_stub_gfx_e(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/, int32_t /*d*/) {}
void emu_stub_gfx_f(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/, int32_t /*d*/) {}
void emu_stub_gfx_g(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/, int32_t /*d*/) {}
void emu_stub_gfx_h(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/, int32_t /*d*/) {}
void emu_stub_gfx_i(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/, int32_t /*d*/) {}
void emu_stub_gfx_j(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/, int32_t /*d*/) {}
void emu_stub_gfx_k(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/, int32_t /*d*/) {}
void emu_stub_gfx_l(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/, int32_t /*d*/) {}
int32_t emu_stub_pass_a(int32_t value, int32_t /*code_a*/, int32_t /*code_b*/) { return value; }
int32_t emu_stub_pass_b(int32_t value, int32_t /*code_a*/, int32_t /*code_b*/) { return value; }
int32_t emu_stub_pass_c(int32_t value, int32_t /*code_a*/, int32_t /*code_b*/) { return value; }
int32_t emu_stub_pass_d(int32_t value, int32_t /*code_a*/, int32_t /*code_b*/) { return value; }
int32_t emu_stub_pass_e(int32_t value, int32_t /*code_a*/, int32_t /*code_b*/) { return value; }
int32_t emu_stub_pass_f(int32_t value, int32_t /*code_a*/, int32_t /*code_b*/) { return value; }
int32_t emu_stub_pass_g(int32_t value, int32_t /*code_a*/, int32_t /*code_b*/) { return value; }
int32_t emu_stub_pass_h(int32_t value, int32_t /*code_a*/, int32_t /*code_b*/) { return value; }
void emu_stub_scroll_pos_0(int32_t /*x*/, int32_t /*y*/) {}
void emu_stub_scroll_pos_1(int32_t /*x*/, int32_t /*y*/) {}
void emu_stub_scroll_pos_2(int32_t /*x*/, int32_t /*y*/) {}
void emu_stub_scroll_pos_3(int32_t /*x*/, int32_t /*y*/) {}
void emu_stub_map_a(int32_t /*a*/, int32_t /*b*/) {}
void emu_stub_map_b(int32_t /*a*/, int32_t /*b*/) {}
void emu_stub_map_c(int32_t /*a*/, int32_t /*b*/) {}
void emu_stub_map_d(int32_t /*a*/, int32_t /*b*/) {}
void emu_stub_map_e(int32_t /*a*/, int32_t /*b*/) {}
void emu_stub_map_f(int32_t /*a*/, int32_t /*b*/) {}
void emu_stub_map_g(int32_t /*a*/, int32_t /*b*/) {}
void emu_stub_map_h(int32_t /*a*/, int32_t /*b*/) {}
void emu_stub_map_i(int32_t /*a*/, int32_t /*b*/) {}
void emu_stub_window_a(int32_t /*window*/) {}
int32_t emu_stub_window_b(int32_t /*window*/, int32_t /*a*/, int32_t /*b*/, int32_t /*c*/,
                          int32_t /*d*/, int32_t /*e*/, int32_t /*f*/) {
    return 0;
}
int32_t emu_stub_sound_a(int32_t /*command*/, int32_t /*value*/) { return 0; }
int32_t emu_stub_sound_b(int32_t /*command*/, int32_t /*value*/) { return 0; }
int32_t emu_stub_sound_c(int32_t /*command*/, int32_t /*value*/) { return 0; }
int32_t emu_stub_sound_d(int32_t /*command*/, int32_t /*value*/) { return 0; }
int32_t emu_stub_sound_e(int32_t /*command*/, int32_t /*value*/) { return 0; }
int32_t emu_stub_sound_f(int32_t /*command*/, int32_t /*value*/) { return 0; }
int32_t emu_stub_sound_g(int32_t /*command*/, int32_t /*value*/) { return 0; }
int32_t emu_stub_stream_a(int32_t /*handle*/, int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_stream_b(int32_t /*handle*/, int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_stream_c(int32_t /*handle*/, int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_stream_d(int32_t /*handle*/, int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_stream_e(int32_t /*handle*/, int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_stream_f(int32_t /*handle*/, int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_stream_g(int32_t /*handle*/, int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_stream_h(int32_t /*handle*/, int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_stream_i(int32_t /*handle*/, int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_stream_j(int32_t /*handle*/, int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_stream_k(int32_t /*handle*/, int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_stream_l(int32_t /*handle*/, int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_stream_m(int32_t /*handle*/, int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_stream_n(int32_t /*handle*/, int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_stream_o(int32_t /*handle*/, int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_stream_p(int32_t /*handle*/, int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_stream_q(int32_t /*handle*/, int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_stream_r(int32_t /*handle*/, int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_stream_s(int32_t /*handle*/, int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_misc_c(int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_misc_d(int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_misc_e(int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_stub_misc_f(int32_t /*a*/, void* /*buffer*/) { return 0; }
int32_t emu_put_sprite_stub(const void* /*command*/, int32_t /*mode*/) { return 0; }
void emu_stub_misc_a() {}
int32_t emu_stub_misc_b() { return 0; }
void emu_stub_task_a() {}
void emu_stub_main_a() {}
void emu_stub_display_a() {}
void emu_stub_gfs_a() {}
void MAIN_Nop() {}
void DLOAD_Nop() {}
