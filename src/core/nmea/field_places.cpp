// Field places of the 54 supported sentences, checked against the standard
// sentence layouts. Proprietary sentences without a public layout take their
// fields one comma field each, in catalogue order.
#include "nmea/field_places.h"

#include "nmea/catalogue.h"

#include <array>
#include <vector>

namespace vantorel {
namespace {

using P = Field_Part;
using I = Field_Instance;

constexpr Field_Place W(int comma, P part = P::Whole) {
    return {static_cast<std::uint8_t>(comma), part, I::None, 0};
}

// The four parts of a hhmmss.ss field.
void Time(std::vector<Field_Place>& list, int comma) {
    for (P part : {P::Hours, P::Minutes, P::Seconds, P::Fraction})
        list.push_back(W(comma, part));
}

// Fields first..last, one comma field each, starting at comma.
void Run(std::vector<Field_Place>& list, int comma, int count) {
    for (int i = 0; i < count; ++i)
        list.push_back(W(comma + i));
}

std::array<std::vector<Field_Place>, Sentence_Count> Build() {
    std::array<std::vector<Field_Place>, Sentence_Count> t;
    auto at = [&t](int sentence) -> std::vector<Field_Place>& { return t[sentence - 1]; };

    // ZDA hhmmss.ss,dd,mm,yyyy,zh,zm
    Time(at(1), 0);
    Run(at(1), 1, 5);
    Run(at(4), 0, 6); // DBT x.x,f,x.x,M,x.x,F
    Run(at(5), 0, 3); // DPT x.x,x.x,x.x
    // GGA hhmmss.ss,llll.ll,a,yyyyy.yy,a,x,xx,x.x,x.x,M,x.x,M,x.x,xxxx
    Time(at(7), 0);
    at(7).insert(at(7).end(), {W(1, P::Degrees), W(2), W(1, P::Angle_Minutes), W(3, P::Degrees),
                               W(4), W(3, P::Angle_Minutes)});
    Run(at(7), 5, 9);
    // GLL llll.ll,a,yyyyy.yy,a,hhmmss.ss,A,a
    at(8) = {W(0, P::Angle_Minutes), W(0, P::Degrees), W(1),
             W(2, P::Angle_Minutes), W(2, P::Degrees), W(3)};
    Time(at(8), 4);
    Run(at(8), 5, 2);
    Run(at(9), 0, 18); // GSA a,x,12 x id,x.x,x.x,x.x,h
    // GSV x,x,xx,{xx,xx,xxx,xx} x 1..4,h
    at(10) = {W(0), {1, P::Whole, I::Fragment, 0}, W(2)};
    for (int c = 3; c <= 6; ++c)
        at(10).push_back({static_cast<std::uint8_t>(c), P::Whole, I::Satellite, 4});
    at(10).push_back({3, P::Whole, I::Signal_Id, 4});
    Run(at(11), 0, 5);  // HDG x.x,x.x,a,x.x,a
    Run(at(13), 0, 2);  // HDT x.x,T
    Run(at(15), 0, 20); // MDA x.x,I,x.x,B,x.x,C,x.x,C,x.x,x.x,x.x,C,x.x,T,x.x,M,x.x,N,x.x,M
    Run(at(16), 0, 2);  // MTW x.x,C
    Run(at(17), 0, 8);  // MWD x.x,T,x.x,M,x.x,N,x.x,M
    Run(at(18), 0, 5);  // MWV x.x,a,x.x,a,A
    // RMC hhmmss.ss,A,llll.ll,a,yyyyy.yy,a,x.x,x.x,ddmmyy,x.x,a,a,a
    Time(at(20), 0);
    at(20).insert(at(20).end(), {W(1), W(2, P::Degrees), W(3), W(2, P::Angle_Minutes),
                                 W(4, P::Degrees), W(5), W(4, P::Angle_Minutes), W(6), W(7),
                                 W(8, P::Day), W(8, P::Month), W(8, P::Year)});
    Run(at(20), 9, 4);
    Run(at(21), 0, 2);  // ROT x.x,A
    Run(at(23), 0, 4);  // RSA x.x,A,x.x,A
    Run(at(24), 0, 10); // VBW x.x,x.x,A,x.x,x.x,A,x.x,A,x.x,A
    // VDM x,x,x,a,s--s,x: the index picks the fragment
    at(25) = {W(0)};
    for (int c = 1; c <= 5; ++c)
        at(25).push_back({static_cast<std::uint8_t>(c), P::Whole, I::Fragment, 0});
    Run(at(27), 0, 6); // VDR x.x,T,x.x,M,x.x,N
    Run(at(28), 0, 8); // VHW x.x,T,x.x,M,x.x,N,x.x,K
    Run(at(30), 0, 9); // VTG x.x,T,x.x,M,x.x,N,x.x,K,a
    Run(at(31), 0, 8); // VWR x.x,a,x.x,N,x.x,M,x.x,K
    Run(at(32), 0, 6); // XTE A,A,x.x,a,N,a
    Run(at(33), 0, 2); // THS x.x,a
    // XDR {a,x.x,a,c--c} repeated: the index picks the transducer
    for (int c = 0; c < 4; ++c)
        at(34).push_back({static_cast<std::uint8_t>(c), P::Whole, I::Group, 4});
    // Alarm sentences: the index picks the alarm among the comma fields.
    for (int s : {35, 41, 42, 43, 44, 45, 46, 47})
        at(s) = {{0, P::Whole, I::Group, 1}};
    Run(at(36), 0, 6); // DBK
    Run(at(37), 0, 6); // DBS
    Run(at(38), 0, 8); // DTM ccc,a,x.x,a,x.x,a,x.x,ccc
    Run(at(39), 0, 8); // VWT x.x,a,x.x,N,x.x,M,x.x,K
    Run(at(40), 0, 6);
    Run(at(48), 0, 8);
    Run(at(49), 0, 3);
    Run(at(50), 0, 11);
    Run(at(51), 0, 8);
    Run(at(52), 0, 4);
    Run(at(53), 0, 3);
    Run(at(54), 0, 14);
    Run(at(55), 0, 12);
    Run(at(56), 0, 12);
    Run(at(57), 0, 6);
    Run(at(58), 0, 9);
    // $PAPS: coordinates as ddmm.mm with their direction, then one field each;
    // the status word is hexadecimal.
    at(59) = {W(0, P::Degrees), W(0, P::Angle_Minutes), W(1),
              W(2, P::Degrees), W(2, P::Angle_Minutes), W(3)};
    Run(at(59), 4, 14);
    at(59).push_back(W(18, P::Hex));
    Run(at(60), 0, 2); // MTA x.x,C
    Run(at(61), 0, 2); // MTS x.x,C
    Run(at(62), 0, 4); // MHU x.x,x.x,x.x,C
    Run(at(63), 0, 4); // MMB x.x,I,x.x,B
    return t;
}

} // namespace

const Field_Place* Place_Of_Field(int sentence, int field_index) {
    static const auto table = Build();
    if (sentence < 1 || sentence > Sentence_Count || field_index < 0)
        return nullptr;
    const auto& list = table[sentence - 1];
    if (static_cast<std::size_t>(field_index) >= list.size())
        return nullptr;
    return &list[field_index];
}

} // namespace vantorel
