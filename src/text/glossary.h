// The trace vocabulary and the code's names for it.
//
// Trace lines keep the tokens they have always printed, byte for byte; users'
// notes and the host's logs rely on them. The code names things for what
// they are. This table maps every token a trace line prints to the name in
// the code.
//
// Steps (the trace names a step by its old name)
//   VORNAX           OverlapPass::lay: lays a closed curve over the table (overlap_pass)
//   CI_PRO           RecordFilter::routeCircle: a closed curve to the overlap pass (record_filter)
//   KSORT            clipToVisible: clips an entry to its visible interval (clipping)
//   CI_ENV_OUT       writeVisibleArcs: the records of the visible entries (writer)
//   main() Pattern1  runWholePass (whole_pass)
//   1st scan         the coarse scan of the intersection search (search/)
//   retry            retryMissedCrossing (retry) and cutAtExactCrossings
//                    (check/checked_cut); scale: the factor of the search
//                    run again at another scale
//
// The arc table and the current curve
//   aaa              storedIndex: the stored entry under comparison
//   iCA              ArcTable::count; during a pass CurvePass::currentIndex(),
//                    the current curve's entry
//   CX0 SK0 EK0      ArcTable::entry[i].x, .start, .end (a Curve)
//   CX CY CR SK EK HP JK
//                    the current curve's x, y, radius, start, end, flatness, tilt
//   Dr0              the stored curve's radius
//   x (after CR, Dr0)  the current or the stored curve's centre x
//   iCi_cnt          CircleIntake::records / CircleRecord::circleRecordsRead
//   jw_line_cnt      CircleRecord::lineIndex
//   en               CircleRecord::flatnessReplaced (a 3-value record, or one
//                    with a negative flatness)
//   clen             centreDistance
//   r01+r02          the sum of the two radii
//   f0, j            CurvePass::appended(): pieces appended by clipping in this
//                    pass so far
//   i (in UP lines)  the entry clipping split; xi, xj the x of it and of its piece
//   xx ci            a hidden entry (ArcTable::hidden)
//   roop end         the end of a pass's comparisons
//
// The intersection search (Crossings)
//   bp1 bp2 bp3      entry[k].onCurrent: parameter angles on the current curve
//   bbp1 bbp2 bbp3   entry[k].onStored: parameter angles on the stored curve
//   len1min len2min len3min  entry[k].distance left between the two points
//   yuko123ka        validCount: entries closer than kCrossingDistance
//   j (in "# j(")    the refinement stage
//   deg_a1 deg_a2    the stage's step on the current and the stored curve, degrees
//   div1 div2        kGrid, points per curve of a stage's grid
//   len21            the pass's best distance before the stage
//
// Cut selection
//   sek1             CutAngles::onCurrent: the cut on the current curve
//   sek2             CutAngles::onStored: the cut on the stored curve, which
//                    becomes its visible interval
//   j21              towardsCurrent: direction from the stored centre to the current one
//   j12              towardsStored: the opposite direction
//   JK (in sek lines)  the tilt of the curve the pair lies on
//
// Clipping
//   sta_0 end_0      the stored arc's start and end, a turn up when the start is negative
//   start end        the visible interval, likewise
//   st1 en1 st2 en2 st3 en3  the three clip candidates (-1 when not found)
//   same             the visible interval equals the stored arc; st en the
//                    entry's start and end written for it
//   st (in UP lines) the appended piece's start
//   r zero           the entry is removed (radius 0)
//   UP               a piece is appended
//
// Run and switches
//   isTest           Settings::traceLevel
//   jd_xmax          the exchange file's line count
//   stepcnt          always 0
//   wLC1 wLC2 wCN    kEchoedFirstSetting, kEchoedSecondSetting,
//                    kEchoedThirdSetting: fixed values the option echo shows
//                    (1, 1, 2)
#pragma once
