! corvane: Fortran interfaces to the exported routines (include/corvane/corvane.h) and to
! the scalar part of the reference host's setup API (include/corvane/reference_host.h).
!
! Compile this file with the program that uses it (it is installed as source, so that the
! .mod file matches your compiler), then link with -lcorvane -lcorvane_host:
!
!     gfortran -c "$(pkg-config --variable=includedir corvane)/corvane/corvane.f90"
!     gfortran myprog.f90 corvane.o $(pkg-config --libs corvane)
!
! Conventions, as in the C header: every argument is passed by address; integers are
! integer(c_int64_t), reals real(c_double); arrays are column-major and are declared
! assumed-size, so pass the first element of a multidimensional array or the array itself.
! Outputs are intent(inout): a routine may leave an output it was not asked for as passed.
! A position the routine does not read is type(*) scalar (pass any variable); a position
! that is handed on to the host's services untouched is type(*) assumed-size (pass the
! array the host service expects).
!
! Concurrent calls: the routines keep their scratch per thread or in their arguments, so
! calls from several threads, each with arguments and work arrays of its own, give the
! results of serial calls. What they share is the host's (docs/integrator.md, "Concurrency";
! include/corvane/host.h): a call that may write a message or trace record must not overlap
! another; routines that write defaults or checked flags back into their parameter arrays
! (UNIQUAC, the UNIFAC forms) must not run at the same time on the same arrays; each thread
! needs its own scratch region of CRVN_GM12R4 (KWORK) and its own UNIFAC scratch vectors;
! and the host services called must allow concurrent calls. A host that gives each thread
! blocks of its own binds them with crvn_hbind (docs/integrator.md, "Host blocks per thread").
module corvane
  use, intrinsic :: iso_c_binding, only: c_double, c_int64_t, c_ptr
  implicit none
  private
  public :: crvn_gm04, crvn_gm06, crvn_gm03, crvn_gm05, crvn_gm21, crvn_gm22, crvn_gm19, &
      crvn_gm20, crvn_gm23, crvn_gmshll, crvn_gm03vl, crvn_gm12r4, crvn_gm14g, crvn_gm12ps, &
      crvn_gm14l, crvn_pcrenb, crvn_pcwsnb, crvn_pcunqb, crvn_csacex, crvn_csacex1, &
      crvn_csacex2, crvn_sgamma, crvn_gmcsac, crvn_csmosg, crvn_sgpfck, crvn_sgb2ck, &
      crvn_chkions, crvn_sgamm1, crvn_cgmpdh, crvn_ecosmo, crvn_ecosm2, crvn_gm05n, &
      crvn_gm05ck, crvn_gm05en, crvn_gm05e1, crvn_gm05e2, crvn_gm24, crvn_chkopt
  ! The composition-derivative request: DGDN and STATUS are written by the next model routine
  ! the thread calls, so give the actual arguments the target (or volatile) attribute.
  public :: crvn_xdgdn
  ! The host blocks of the calling thread: pass a crvn_host_blocks (c_loc of each block).
  public :: crvn_hbind, crvn_host_blocks

  type, bind(C) :: crvn_host_blocks
    type(c_ptr) :: print_block, global_int, global_real, error_text, error_state, &
        work_array, offset_table_1, offset_table_4, component_block, property_work, &
        property_table, property_globals
  end type crvn_host_blocks

  interface
    ! ---- Composition derivatives

    subroutine crvn_xdgdn(N, DGDN, STATUS) &
        bind(C, name="CRVN_XDGDN")
      import :: c_double, c_int64_t
      integer(c_int64_t), intent(in) :: N
      real(c_double), intent(inout) :: DGDN(*)
      integer(c_int64_t), intent(inout) :: STATUS
    end subroutine crvn_xdgdn

    ! ---- Host blocks of a thread

    subroutine crvn_hbind(BLOCKS) &
        bind(C, name="CRVN_HBIND")
      type(*), intent(in) :: BLOCKS
    end subroutine crvn_hbind

    ! ---- Binary-interaction models

    subroutine crvn_gm04(T, X, N, NROW, NCOL, IDX, IROW, ICOL, VLPAR, KCAL, UNUSED11, GAMA, &
        GPAIR, DGAMA, DGPAIR) &
        bind(C, name="CRVN_GM04")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NROW
      integer(c_int64_t), intent(in) :: NCOL
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: IROW(*)
      integer(c_int64_t), intent(in) :: ICOL(*)
      real(c_double), intent(in) :: VLPAR(*)
      integer(c_int64_t), intent(in) :: KCAL
      type(*), intent(in) :: UNUSED11
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: GPAIR(*)
      real(c_double), intent(inout) :: DGAMA(*)
      real(c_double), intent(inout) :: DGPAIR(*)
    end subroutine crvn_gm04

    subroutine crvn_gm06(T, X, N, NROW, NCOL, IDX, IROW, ICOL, KCAL, NSET, IPRINT, GMUQR, &
        GMUQQ, GMUQQ1, LTERM, CTERM, UNIQ, CHKFLG, IDS, WQX, WS, WDS, WT, WTAU, TAUONE, PAIRSW, &
        GAMA, GPAIR, DGAMA, DGPAIR) &
        bind(C, name="CRVN_GM06")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NROW
      integer(c_int64_t), intent(in) :: NCOL
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: IROW(*)
      integer(c_int64_t), intent(in) :: ICOL(*)
      integer(c_int64_t), intent(in) :: KCAL
      integer(c_int64_t), intent(in) :: NSET
      integer(c_int64_t), intent(in) :: IPRINT
      real(c_double), intent(inout) :: GMUQR(*)
      real(c_double), intent(inout) :: GMUQQ(*)
      real(c_double), intent(inout) :: GMUQQ1(*)
      real(c_double), intent(inout) :: LTERM(*)
      real(c_double), intent(inout) :: CTERM(*)
      real(c_double), intent(in) :: UNIQ(*)
      real(c_double), intent(inout) :: CHKFLG(*)
      integer(c_int64_t), intent(in) :: IDS(*)
      real(c_double), intent(inout) :: WQX(*)
      real(c_double), intent(inout) :: WS(*)
      real(c_double), intent(inout) :: WDS(*)
      real(c_double), intent(inout) :: WT(*)
      real(c_double), intent(inout) :: WTAU(*)
      real(c_double), intent(in) :: TAUONE(*)
      real(c_double), intent(in) :: PAIRSW(*)
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: GPAIR(*)
      real(c_double), intent(inout) :: DGAMA(*)
      real(c_double), intent(inout) :: DGPAIR(*)
    end subroutine crvn_gm06

    subroutine crvn_gm03(T, X, N, NROW, NCOL, IDX, IROW, ICOL, KCAL, UNUSED10, WILPAR, WILNT, &
        WILSW, WS, WU, WT, WLNL, WLAM, WDL, GAMA, GPAIR, DGAMA, DGPAIR) &
        bind(C, name="CRVN_GM03")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NROW
      integer(c_int64_t), intent(in) :: NCOL
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: IROW(*)
      integer(c_int64_t), intent(in) :: ICOL(*)
      integer(c_int64_t), intent(in) :: KCAL
      type(*), intent(in) :: UNUSED10
      real(c_double), intent(in) :: WILPAR(*)
      real(c_double), intent(in) :: WILNT(*)
      real(c_double), intent(in) :: WILSW(*)
      real(c_double), intent(inout) :: WS(*)
      real(c_double), intent(inout) :: WU(*)
      real(c_double), intent(inout) :: WT(*)
      real(c_double), intent(inout) :: WLNL(*)
      real(c_double), intent(inout) :: WLAM(*)
      real(c_double), intent(inout) :: WDL(*)
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: GPAIR(*)
      real(c_double), intent(inout) :: DGAMA(*)
      real(c_double), intent(inout) :: DGPAIR(*)
    end subroutine crvn_gm03

    subroutine crvn_gm05(T, X, N, NROW, NCOL, IDX, IROW, ICOL, KCAL, UNUSED10, NRTLPAR, WS, WC, &
        WDS, WDC, WG, WTAU, WW, NRTLSW, NRTLPSW, GAMA, GPAIR, DGAMA, DGPAIR) &
        bind(C, name="CRVN_GM05")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NROW
      integer(c_int64_t), intent(in) :: NCOL
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: IROW(*)
      integer(c_int64_t), intent(in) :: ICOL(*)
      integer(c_int64_t), intent(in) :: KCAL
      type(*), intent(in) :: UNUSED10
      real(c_double), intent(in) :: NRTLPAR(*)
      real(c_double), intent(inout) :: WS(*)
      real(c_double), intent(inout) :: WC(*)
      real(c_double), intent(inout) :: WDS(*)
      real(c_double), intent(inout) :: WDC(*)
      real(c_double), intent(inout) :: WG(*)
      real(c_double), intent(inout) :: WTAU(*)
      real(c_double), intent(inout) :: WW(*)
      real(c_double), intent(in) :: NRTLSW(*)
      real(c_double), intent(in) :: NRTLPSW(*)
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: GPAIR(*)
      real(c_double), intent(inout) :: DGAMA(*)
      real(c_double), intent(inout) :: DGPAIR(*)
    end subroutine crvn_gm05

    subroutine crvn_gm21(T, X, N, NROW, NCOL, IDX, IROW, ICOL, UNUSED9, KCAL, UNUSED11, &
        UNUSED12, UNUSED13, GAMFIX, MARGPAR, GAMA, GPAIR, DGAMA, DGPAIR) &
        bind(C, name="CRVN_GM21")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NROW
      integer(c_int64_t), intent(in) :: NCOL
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: IROW(*)
      integer(c_int64_t), intent(in) :: ICOL(*)
      type(*), intent(in) :: UNUSED9
      integer(c_int64_t), intent(in) :: KCAL
      type(*), intent(in) :: UNUSED11
      type(*), intent(in) :: UNUSED12
      type(*), intent(in) :: UNUSED13
      real(c_double), intent(in) :: GAMFIX(*)
      real(c_double), intent(in) :: MARGPAR(*)
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: GPAIR(*)
      real(c_double), intent(inout) :: DGAMA(*)
      real(c_double), intent(inout) :: DGPAIR(*)
    end subroutine crvn_gm21

    subroutine crvn_gm22(T, X, N, NROW, NCOL, IDX, IROW, ICOL, UNUSED9, KCAL, UNUSED11, &
        UNUSED12, UNUSED13, GAMFIX, POLYPAR, GAMA, GPAIR, DGAMA, DGPAIR) &
        bind(C, name="CRVN_GM22")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NROW
      integer(c_int64_t), intent(in) :: NCOL
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: IROW(*)
      integer(c_int64_t), intent(in) :: ICOL(*)
      type(*), intent(in) :: UNUSED9
      integer(c_int64_t), intent(in) :: KCAL
      type(*), intent(in) :: UNUSED11
      type(*), intent(in) :: UNUSED12
      type(*), intent(in) :: UNUSED13
      real(c_double), intent(in) :: GAMFIX(*)
      real(c_double), intent(in) :: POLYPAR(*)
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: GPAIR(*)
      real(c_double), intent(inout) :: DGAMA(*)
      real(c_double), intent(inout) :: DGPAIR(*)
    end subroutine crvn_gm22

    subroutine crvn_gm19(T, X, N, NROW, NCOL, IDX, IROW, ICOL, KCAL, UNUSED10, UNUSED11, GAMA, &
        GPAIR, DGAMA, DGPAIR, GAMVAL) &
        bind(C, name="CRVN_GM19")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NROW
      integer(c_int64_t), intent(in) :: NCOL
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: IROW(*)
      integer(c_int64_t), intent(in) :: ICOL(*)
      integer(c_int64_t), intent(in) :: KCAL
      type(*), intent(in) :: UNUSED10
      type(*), intent(in) :: UNUSED11
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: GPAIR(*)
      real(c_double), intent(inout) :: DGAMA(*)
      real(c_double), intent(inout) :: DGPAIR(*)
      real(c_double), intent(in) :: GAMVAL(*)
    end subroutine crvn_gm19

    subroutine crvn_gm20(T, X, N, NROW, NCOL, IDX, IROW, ICOL, RKWORK, KCAL, UNUSED11, &
        UNUSED12, GAMA, GPAIR, DGAMA, DGPAIR, RKPAR, GAMFIX) &
        bind(C, name="CRVN_GM20")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NROW
      integer(c_int64_t), intent(in) :: NCOL
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: IROW(*)
      integer(c_int64_t), intent(in) :: ICOL(*)
      real(c_double), intent(inout) :: RKWORK(*)
      integer(c_int64_t), intent(in) :: KCAL
      type(*), intent(in) :: UNUSED11
      type(*), intent(in) :: UNUSED12
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: GPAIR(*)
      real(c_double), intent(inout) :: DGAMA(*)
      real(c_double), intent(inout) :: DGPAIR(*)
      real(c_double), intent(in) :: RKPAR(*)
      real(c_double), intent(in) :: GAMFIX(*)
    end subroutine crvn_gm20

    subroutine crvn_gm23(T, X, N, NROW, NCOL, IDX, IROW, ICOL, UNUSED9, KCAL, UNUSED11, IPRINT, &
        UNUSED13, WIPEPS, WIPINF, GMWIPS, GAMFIX, IDS, GAMA, GPAIR, DGAMA, DGPAIR) &
        bind(C, name="CRVN_GM23")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NROW
      integer(c_int64_t), intent(in) :: NCOL
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: IROW(*)
      integer(c_int64_t), intent(in) :: ICOL(*)
      type(*), intent(in) :: UNUSED9
      integer(c_int64_t), intent(in) :: KCAL
      type(*), intent(in) :: UNUSED11
      integer(c_int64_t), intent(in) :: IPRINT
      type(*), intent(in) :: UNUSED13
      real(c_double), intent(in) :: WIPEPS(*)
      real(c_double), intent(in) :: WIPINF(*)
      real(c_double), intent(in) :: GMWIPS(*)
      real(c_double), intent(in) :: GAMFIX(*)
      integer(c_int64_t), intent(in) :: IDS(*)
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: GPAIR(*)
      real(c_double), intent(inout) :: DGAMA(*)
      real(c_double), intent(inout) :: DGPAIR(*)
    end subroutine crvn_gm23

    subroutine crvn_gmshll(T, X, N, NROW, NCOL, IDX, IROW, ICOL, SHWORK, KCAL, UNUSED11, &
        UNUSED12, GAMA, GPAIR, DGAMA, DGPAIR, SHPAR, SHE, SHF, SHH) &
        bind(C, name="CRVN_GMSHLL")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NROW
      integer(c_int64_t), intent(in) :: NCOL
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: IROW(*)
      integer(c_int64_t), intent(in) :: ICOL(*)
      real(c_double), intent(inout) :: SHWORK(*)
      integer(c_int64_t), intent(in) :: KCAL
      type(*), intent(in) :: UNUSED11
      type(*), intent(in) :: UNUSED12
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: GPAIR(*)
      real(c_double), intent(inout) :: DGAMA(*)
      real(c_double), intent(inout) :: DGPAIR(*)
      real(c_double), intent(in) :: SHPAR(*)
      real(c_double), intent(in) :: SHE(*)
      real(c_double), intent(in) :: SHF(*)
      real(c_double), intent(in) :: SHH(*)
    end subroutine crvn_gmshll

    subroutine crvn_gm03vl(T, X, N, NROW, NCOL, IDX, IROW, ICOL, KCAL, VOL10, VOL11, WVPAR, &
        VOL13, VOL14, VOL15, VOL16, VOL17, VOL18, VOL19, VOL20, VL, DVL, WDVR, WLAM, WS, WU, &
        GAMA, GPAIR, DGAMA, DGPAIR, VOL31, VOL32, VOL33, VOL34, VOL35, VOL36) &
        bind(C, name="CRVN_GM03VL")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NROW
      integer(c_int64_t), intent(in) :: NCOL
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: IROW(*)
      integer(c_int64_t), intent(in) :: ICOL(*)
      integer(c_int64_t), intent(in) :: KCAL
      type(*), dimension(*), intent(in) :: VOL10
      type(*), dimension(*), intent(in) :: VOL11
      real(c_double), intent(in) :: WVPAR(*)
      type(*), dimension(*), intent(in) :: VOL13
      type(*), dimension(*), intent(in) :: VOL14
      type(*), dimension(*), intent(in) :: VOL15
      type(*), dimension(*), intent(in) :: VOL16
      type(*), dimension(*), intent(in) :: VOL17
      type(*), dimension(*), intent(in) :: VOL18
      type(*), dimension(*), intent(in) :: VOL19
      type(*), dimension(*), intent(in) :: VOL20
      real(c_double), intent(inout) :: VL(*)
      real(c_double), intent(inout) :: DVL(*)
      real(c_double), intent(inout) :: WDVR(*)
      real(c_double), intent(inout) :: WLAM(*)
      real(c_double), intent(inout) :: WS(*)
      real(c_double), intent(inout) :: WU(*)
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: GPAIR(*)
      real(c_double), intent(inout) :: DGAMA(*)
      real(c_double), intent(inout) :: DGPAIR(*)
      type(*), dimension(*), intent(in) :: VOL31
      type(*), dimension(*), intent(in) :: VOL32
      type(*), dimension(*), intent(in) :: VOL33
      type(*), dimension(*), intent(in) :: VOL34
      type(*), dimension(*), intent(in) :: VOL35
      type(*), dimension(*), intent(in) :: VOL36
    end subroutine crvn_gm03vl

    ! ---- UNIFAC

    subroutine crvn_gm12r4(T, X, N, NROW, NCOL, IDX, IROW, ICOL, KWORK, KCAL, NSET, IPRINT, &
        GAMA, GPAIR, DGAMA, DGPAIR, KSTAT) &
        bind(C, name="CRVN_GM12R4")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NROW
      integer(c_int64_t), intent(in) :: NCOL
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: IROW(*)
      integer(c_int64_t), intent(in) :: ICOL(*)
      integer(c_int64_t), intent(in) :: KWORK
      integer(c_int64_t), intent(in) :: KCAL
      integer(c_int64_t), intent(in) :: NSET
      integer(c_int64_t), intent(in) :: IPRINT
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: GPAIR(*)
      real(c_double), intent(inout) :: DGAMA(*)
      real(c_double), intent(inout) :: DGPAIR(*)
      integer(c_int64_t), intent(inout) :: KSTAT
    end subroutine crvn_gm12r4

    subroutine crvn_gm14g(T, X, N, NROW, NCOL, IDX, IROW, ICOL, KCAL, NSET, IPRINT, GMUFDR, &
        GMUFDQ, UFR, UFRP, UFQ, UFW, UFN, UFNU, UFLNR, UFLNRP, UFLNQ, UFABC, UFCHK, CNAME, XQ, &
        PQ, SM, SP, TM, TP, LGM, DPSI, PSI, DSM, DSP, DTM, DTP, NG, GAMA, GPAIR, DGAMA, DGPAIR, &
        KSTAT) &
        bind(C, name="CRVN_GM14G")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NROW
      integer(c_int64_t), intent(in) :: NCOL
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: IROW(*)
      integer(c_int64_t), intent(in) :: ICOL(*)
      integer(c_int64_t), intent(in) :: KCAL
      integer(c_int64_t), intent(in) :: NSET
      integer(c_int64_t), intent(in) :: IPRINT
      real(c_double), intent(inout) :: GMUFDR(*)
      real(c_double), intent(inout) :: GMUFDQ(*)
      real(c_double), intent(inout) :: UFR(*)
      real(c_double), intent(in) :: UFRP(*)
      real(c_double), intent(inout) :: UFQ(*)
      real(c_double), intent(in) :: UFW(*)
      real(c_double), intent(inout) :: UFN(*)
      real(c_double), intent(in) :: UFNU(*)
      real(c_double), intent(inout) :: UFLNR(*)
      real(c_double), intent(in) :: UFLNRP(*)
      real(c_double), intent(in) :: UFLNQ(*)
      real(c_double), intent(in) :: UFABC(*)
      real(c_double), intent(inout) :: UFCHK(*)
      integer(c_int64_t), intent(in) :: CNAME(*)
      real(c_double), intent(inout) :: XQ(*)
      real(c_double), intent(inout) :: PQ(*)
      real(c_double), intent(inout) :: SM(*)
      real(c_double), intent(inout) :: SP(*)
      real(c_double), intent(inout) :: TM(*)
      real(c_double), intent(inout) :: TP(*)
      real(c_double), intent(inout) :: LGM(*)
      real(c_double), intent(inout) :: DPSI(*)
      real(c_double), intent(inout) :: PSI(*)
      real(c_double), intent(inout) :: DSM(*)
      real(c_double), intent(inout) :: DSP(*)
      real(c_double), intent(inout) :: DTM(*)
      real(c_double), intent(inout) :: DTP(*)
      integer(c_int64_t), intent(inout) :: NG
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: GPAIR(*)
      real(c_double), intent(inout) :: DGAMA(*)
      real(c_double), intent(inout) :: DGPAIR(*)
      integer(c_int64_t), intent(inout) :: KSTAT
    end subroutine crvn_gm14g

    subroutine crvn_gm12ps(T, X, N, NROW, NCOL, IDX, IROW, ICOL, GMUFR, GMUFQ, UFR, UFQ, UFW, &
        UFN, UFNU, UFL, UFC, UFABC, UFCHK, NG, CNAME, XQ, PQ, SM, SP, TM, TP, LGM, DPSI, PSI, &
        DSM, DSP, DTM, DTP, KCAL, NSET, IPRINT, KMODEL, GAMA, GPAIR, DGAMA, DGPAIR, KSTAT) &
        bind(C, name="CRVN_GM12PS")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NROW
      integer(c_int64_t), intent(in) :: NCOL
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: IROW(*)
      integer(c_int64_t), intent(in) :: ICOL(*)
      real(c_double), intent(inout) :: GMUFR(*)
      real(c_double), intent(inout) :: GMUFQ(*)
      real(c_double), intent(inout) :: UFR(*)
      real(c_double), intent(inout) :: UFQ(*)
      real(c_double), intent(in) :: UFW(*)
      real(c_double), intent(inout) :: UFN(*)
      real(c_double), intent(in) :: UFNU(*)
      real(c_double), intent(inout) :: UFL(*)
      real(c_double), intent(inout) :: UFC(*)
      real(c_double), intent(in) :: UFABC(*)
      real(c_double), intent(inout) :: UFCHK(*)
      integer(c_int64_t), intent(inout) :: NG
      integer(c_int64_t), intent(in) :: CNAME(*)
      real(c_double), intent(inout) :: XQ(*)
      real(c_double), intent(inout) :: PQ(*)
      real(c_double), intent(inout) :: SM(*)
      real(c_double), intent(inout) :: SP(*)
      real(c_double), intent(inout) :: TM(*)
      real(c_double), intent(inout) :: TP(*)
      real(c_double), intent(inout) :: LGM(*)
      real(c_double), intent(inout) :: DPSI(*)
      real(c_double), intent(inout) :: PSI(*)
      real(c_double), intent(inout) :: DSM(*)
      real(c_double), intent(inout) :: DSP(*)
      real(c_double), intent(inout) :: DTM(*)
      real(c_double), intent(inout) :: DTP(*)
      integer(c_int64_t), intent(in) :: KCAL
      integer(c_int64_t), intent(in) :: NSET
      integer(c_int64_t), intent(in) :: IPRINT
      integer(c_int64_t), intent(in) :: KMODEL
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: GPAIR(*)
      real(c_double), intent(inout) :: DGAMA(*)
      real(c_double), intent(inout) :: DGPAIR(*)
      integer(c_int64_t), intent(inout) :: KSTAT
    end subroutine crvn_gm12ps

    subroutine crvn_gm14l(T, X, N, NROW, NCOL, IDX, IROW, ICOL, KCAL, GMUFLR, GMUFLQ, UFRP, &
        UFW, UFN, UFNU, UFLNRP, UFABC, UFCHK, CNAME, XQ, PQ, SM, SP, TM, TP, LGM, DPSI, PSI, &
        DSM, DSP, DTM, DTP, NSET, IPRINT, NG, GAMA, GPAIR, DGAMA, DGPAIR, KSTAT) &
        bind(C, name="CRVN_GM14L")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NROW
      integer(c_int64_t), intent(in) :: NCOL
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: IROW(*)
      integer(c_int64_t), intent(in) :: ICOL(*)
      integer(c_int64_t), intent(in) :: KCAL
      real(c_double), intent(inout) :: GMUFLR(*)
      real(c_double), intent(inout) :: GMUFLQ(*)
      real(c_double), intent(inout) :: UFRP(*)
      real(c_double), intent(in) :: UFW(*)
      real(c_double), intent(inout) :: UFN(*)
      real(c_double), intent(in) :: UFNU(*)
      real(c_double), intent(inout) :: UFLNRP(*)
      real(c_double), intent(in) :: UFABC(*)
      real(c_double), intent(inout) :: UFCHK(*)
      integer(c_int64_t), intent(in) :: CNAME(*)
      real(c_double), intent(inout) :: XQ(*)
      real(c_double), intent(inout) :: PQ(*)
      real(c_double), intent(inout) :: SM(*)
      real(c_double), intent(inout) :: SP(*)
      real(c_double), intent(inout) :: TM(*)
      real(c_double), intent(inout) :: TP(*)
      real(c_double), intent(inout) :: LGM(*)
      real(c_double), intent(inout) :: DPSI(*)
      real(c_double), intent(inout) :: PSI(*)
      real(c_double), intent(inout) :: DSM(*)
      real(c_double), intent(inout) :: DSP(*)
      real(c_double), intent(inout) :: DTM(*)
      real(c_double), intent(inout) :: DTP(*)
      integer(c_int64_t), intent(in) :: NSET
      integer(c_int64_t), intent(in) :: IPRINT
      integer(c_int64_t), intent(inout) :: NG
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: GPAIR(*)
      real(c_double), intent(inout) :: DGAMA(*)
      real(c_double), intent(inout) :: DGPAIR(*)
      integer(c_int64_t), intent(inout) :: KSTAT
    end subroutine crvn_gm14l

    ! ---- Estimators

    subroutine crvn_pcrenb(TINF, LNGINF, NPAIR, BPAIR, C12, C21) &
        bind(C, name="CRVN_PCRENB")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: TINF(*)
      real(c_double), intent(in) :: LNGINF(*)
      integer(c_int64_t), intent(in) :: NPAIR
      real(c_double), intent(inout) :: BPAIR(*)
      real(c_double), intent(inout) :: C12
      real(c_double), intent(inout) :: C21
    end subroutine crvn_pcrenb

    subroutine crvn_pcwsnb(TINF, LNGINF, NPAIR, BPAIR) &
        bind(C, name="CRVN_PCWSNB")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: TINF(*)
      real(c_double), intent(in) :: LNGINF(*)
      integer(c_int64_t), intent(in) :: NPAIR
      real(c_double), intent(inout) :: BPAIR(*)
    end subroutine crvn_pcwsnb

    subroutine crvn_pcunqb(TINF, LNGINF, NPAIR, IDPAIR, UQR, UQQ, UQRALT, UQQALT, BPAIR, IERR) &
        bind(C, name="CRVN_PCUNQB")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: TINF(*)
      real(c_double), intent(in) :: LNGINF(*)
      integer(c_int64_t), intent(in) :: NPAIR
      integer(c_int64_t), intent(in) :: IDPAIR(*)
      real(c_double), intent(in) :: UQR(*)
      real(c_double), intent(in) :: UQQ(*)
      real(c_double), intent(in) :: UQRALT(*)
      real(c_double), intent(in) :: UQQALT(*)
      real(c_double), intent(inout) :: BPAIR(*)
      integer(c_int64_t), intent(inout) :: IERR
    end subroutine crvn_pcunqb

    ! ---- COSMO-SAC

    subroutine crvn_csacex(SIGM, SIGN, W, DWDT, T, ISTAT, ICSAC) &
        bind(C, name="CRVN_CSACEX")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: SIGM
      real(c_double), intent(in) :: SIGN
      real(c_double), intent(inout) :: W
      real(c_double), intent(inout) :: DWDT
      real(c_double), intent(in) :: T
      integer(c_int64_t), intent(inout) :: ISTAT
      integer(c_int64_t), intent(in) :: ICSAC
    end subroutine crvn_csacex

    subroutine crvn_csacex1(SIGM, SIGN, W, DWDT, T, ISTAT, ICSAC) &
        bind(C, name="CRVN_CSACEX1")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: SIGM
      real(c_double), intent(in) :: SIGN
      real(c_double), intent(inout) :: W
      real(c_double), intent(inout) :: DWDT
      real(c_double), intent(in) :: T
      integer(c_int64_t), intent(inout) :: ISTAT
      integer(c_int64_t), intent(in) :: ICSAC
    end subroutine crvn_csacex1

    subroutine crvn_csacex2(SIGM, SIGN, W, DWDT, T, ISTAT, ICSAC) &
        bind(C, name="CRVN_CSACEX2")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: SIGM
      real(c_double), intent(in) :: SIGN
      real(c_double), intent(inout) :: W
      real(c_double), intent(inout) :: DWDT
      real(c_double), intent(in) :: T
      integer(c_int64_t), intent(inout) :: ISTAT
      integer(c_int64_t), intent(in) :: ICSAC
    end subroutine crvn_csacex2

    subroutine crvn_sgamma(ISTART, IEND, T, SIGMA, PSIG, LDERIV, LNGSEG, DLNGSEG, TOL, MAXIT, &
        IERR, ICSAC) &
        bind(C, name="CRVN_SGAMMA")
      import :: c_double, c_int64_t
      integer(c_int64_t), intent(in) :: ISTART
      integer(c_int64_t), intent(in) :: IEND
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: SIGMA(*)
      real(c_double), intent(in) :: PSIG(*)
      integer(c_int64_t), intent(in) :: LDERIV
      real(c_double), intent(inout) :: LNGSEG(*)
      real(c_double), intent(inout) :: DLNGSEG(*)
      real(c_double), intent(in) :: TOL
      integer(c_int64_t), intent(in) :: MAXIT
      integer(c_int64_t), intent(inout) :: IERR
      integer(c_int64_t), intent(in) :: ICSAC
    end subroutine crvn_sgamma

    subroutine crvn_gmcsac(T, X, N, IDX, KCAL, ICSAC, CSACVL, SGPRF, UNUSED9, GAMA, DGAMA, &
        IERR, AREA, VOL) &
        bind(C, name="CRVN_GMCSAC")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: KCAL
      integer(c_int64_t), intent(in) :: ICSAC
      real(c_double), intent(in) :: CSACVL(*)
      real(c_double), intent(in) :: SGPRF(*)
      type(*), intent(in) :: UNUSED9
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: DGAMA(*)
      integer(c_int64_t), intent(inout) :: IERR
      real(c_double), intent(inout) :: AREA(*)
      real(c_double), intent(inout) :: VOL(*)
    end subroutine crvn_gmcsac

    subroutine crvn_csmosg(T, X, N, IDX, KCAL, ICSAC, CSACVL, SGPRF, UNUSED9, LDSG, NSG, AREA, &
        VOL, NSET, IDS, IPRINT, GAMA, DGAMA, IERR) &
        bind(C, name="CRVN_CSMOSG")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: KCAL
      integer(c_int64_t), intent(in) :: ICSAC
      real(c_double), intent(in) :: CSACVL(*)
      real(c_double), intent(in) :: SGPRF(*)
      type(*), intent(in) :: UNUSED9
      integer(c_int64_t), intent(in) :: LDSG
      integer(c_int64_t), intent(in) :: NSG
      real(c_double), intent(inout) :: AREA(*)
      real(c_double), intent(inout) :: VOL(*)
      integer(c_int64_t), intent(in) :: NSET
      integer(c_int64_t), intent(in) :: IDS(*)
      integer(c_int64_t), intent(in) :: IPRINT
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: DGAMA(*)
      integer(c_int64_t), intent(inout) :: IERR
    end subroutine crvn_csmosg

    subroutine crvn_sgpfck(N, IDX, UNUSED3, X, CHARGE, SGPRF1, SGPRF2, SGPRF3, SGPRF4, SGPRF5, &
        SGPRF6, SGPRF7, SGPRF8, SGPRF9, CSACVL, SGNEL, SGWORK, SGOUT, LION, IERR) &
        bind(C, name="CRVN_SGPFCK")
      import :: c_double, c_int64_t
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: IDX(*)
      type(*), intent(in) :: UNUSED3
      real(c_double), intent(in) :: X(*)
      real(c_double), intent(in) :: CHARGE(*)
      real(c_double), intent(in) :: SGPRF1(*)
      real(c_double), intent(in) :: SGPRF2(*)
      real(c_double), intent(in) :: SGPRF3(*)
      real(c_double), intent(in) :: SGPRF4(*)
      real(c_double), intent(in) :: SGPRF5(*)
      real(c_double), intent(in) :: SGPRF6(*)
      real(c_double), intent(in) :: SGPRF7(*)
      real(c_double), intent(in) :: SGPRF8(*)
      real(c_double), intent(in) :: SGPRF9(*)
      real(c_double), intent(in) :: CSACVL(*)
      real(c_double), intent(inout) :: SGNEL(*)
      real(c_double), intent(inout) :: SGWORK(*)
      real(c_double), intent(inout) :: SGOUT(*)
      integer(c_int64_t), intent(inout) :: LION
      integer(c_int64_t), intent(inout) :: IERR
    end subroutine crvn_sgpfck

    subroutine crvn_sgb2ck(N, IDX, NCC, X, CHARGE, SGA1, SGA2, SGA3, SGA4, SGA5, SGA6, SGA7, &
        SGB1, SGB2, SGB3, SGB4, SGB5, SGB6, SGB7, CSACVL, SGSTAT, NGRIDP, SGWORK, SGOUTA, &
        SGOUTB, SGPA1, SGPA2, SGPA3, SGPA4, SGPA5, SGPA6, SGPA7, SGPB1, SGPB2, SGPB3, SGPB4, &
        SGPB5, SGPB6, SGPB7, SGPSTAT, SGPOUTA, SGPOUTB, LION, NGRID, IERR) &
        bind(C, name="CRVN_SGB2CK")
      import :: c_double, c_int64_t
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: NCC
      real(c_double), intent(in) :: X(*)
      real(c_double), intent(in) :: CHARGE(*)
      real(c_double), intent(in) :: SGA1(*)
      real(c_double), intent(in) :: SGA2(*)
      real(c_double), intent(in) :: SGA3(*)
      real(c_double), intent(in) :: SGA4(*)
      real(c_double), intent(in) :: SGA5(*)
      real(c_double), intent(in) :: SGA6(*)
      real(c_double), intent(in) :: SGA7(*)
      real(c_double), intent(in) :: SGB1(*)
      real(c_double), intent(in) :: SGB2(*)
      real(c_double), intent(in) :: SGB3(*)
      real(c_double), intent(in) :: SGB4(*)
      real(c_double), intent(in) :: SGB5(*)
      real(c_double), intent(in) :: SGB6(*)
      real(c_double), intent(in) :: SGB7(*)
      real(c_double), intent(in) :: CSACVL(*)
      real(c_double), intent(inout) :: SGSTAT(*)
      integer(c_int64_t), intent(in) :: NGRIDP
      real(c_double), intent(inout) :: SGWORK(*)
      real(c_double), intent(inout) :: SGOUTA(*)
      real(c_double), intent(inout) :: SGOUTB(*)
      real(c_double), intent(in) :: SGPA1(*)
      real(c_double), intent(in) :: SGPA2(*)
      real(c_double), intent(in) :: SGPA3(*)
      real(c_double), intent(in) :: SGPA4(*)
      real(c_double), intent(in) :: SGPA5(*)
      real(c_double), intent(in) :: SGPA6(*)
      real(c_double), intent(in) :: SGPA7(*)
      real(c_double), intent(in) :: SGPB1(*)
      real(c_double), intent(in) :: SGPB2(*)
      real(c_double), intent(in) :: SGPB3(*)
      real(c_double), intent(in) :: SGPB4(*)
      real(c_double), intent(in) :: SGPB5(*)
      real(c_double), intent(in) :: SGPB6(*)
      real(c_double), intent(in) :: SGPB7(*)
      real(c_double), intent(inout) :: SGPSTAT(*)
      real(c_double), intent(inout) :: SGPOUTA(*)
      real(c_double), intent(inout) :: SGPOUTB(*)
      integer(c_int64_t), intent(inout) :: LION
      integer(c_int64_t), intent(inout) :: NGRID
      integer(c_int64_t), intent(inout) :: IERR
    end subroutine crvn_sgb2ck

    ! ---- Electrolyte COSMO-SAC

    subroutine crvn_chkions(N, IDX, X, UNUSED4, CHARGE, LION) &
        bind(C, name="CRVN_CHKIONS")
      import :: c_double, c_int64_t
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: IDX(*)
      real(c_double), intent(in) :: X(*)
      type(*), intent(in) :: UNUSED4
      real(c_double), intent(in) :: CHARGE(*)
      integer(c_int64_t), intent(inout) :: LION
    end subroutine crvn_chkions

    subroutine crvn_sgamm1(ISTART, IEND, T, SIGMA, PSIG, LDERIV, LNGSEG, DLNGSEG, TOL, MAXIT, &
        IERR, ICSAC) &
        bind(C, name="CRVN_SGAMM1")
      import :: c_double, c_int64_t
      integer(c_int64_t), intent(in) :: ISTART
      integer(c_int64_t), intent(in) :: IEND
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: SIGMA(*)
      real(c_double), intent(in) :: PSIG(*)
      integer(c_int64_t), intent(in) :: LDERIV
      real(c_double), intent(inout) :: LNGSEG(*)
      real(c_double), intent(inout) :: DLNGSEG(*)
      real(c_double), intent(in) :: TOL
      integer(c_int64_t), intent(in) :: MAXIT
      integer(c_int64_t), intent(inout) :: IERR
      integer(c_int64_t), intent(in) :: ICSAC
    end subroutine crvn_sgamm1

    subroutine crvn_cgmpdh(T, N, IDX, CHARGE, IWATER, XION, XMOL, XALL, IOPT, H1, H2, H3, H4, &
        H5, H6, H7, H8, H9, H10, H11, H12, H13, H14, H15, H16, VOLUME, LR, HANDLE, UNUSED29, &
        UNUSED30, UNUSED31, UNUSED32, UNUSED33, UNUSED34, UNUSED35) &
        bind(C, name="CRVN_CGMPDH")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: IDX(*)
      real(c_double), intent(in) :: CHARGE(*)
      integer(c_int64_t), intent(in) :: IWATER
      real(c_double), intent(in) :: XION(*)
      real(c_double), intent(in) :: XMOL(*)
      real(c_double), intent(in) :: XALL(*)
      integer(c_int64_t), intent(in) :: IOPT
      type(*), dimension(*), intent(in) :: H1
      type(*), dimension(*), intent(in) :: H2
      type(*), dimension(*), intent(in) :: H3
      type(*), dimension(*), intent(in) :: H4
      type(*), dimension(*), intent(in) :: H5
      type(*), dimension(*), intent(in) :: H6
      type(*), dimension(*), intent(in) :: H7
      type(*), dimension(*), intent(in) :: H8
      type(*), dimension(*), intent(in) :: H9
      type(*), dimension(*), intent(in) :: H10
      type(*), dimension(*), intent(in) :: H11
      type(*), dimension(*), intent(in) :: H12
      type(*), dimension(*), intent(in) :: H13
      type(*), dimension(*), intent(in) :: H14
      type(*), dimension(*), intent(in) :: H15
      type(*), dimension(*), intent(in) :: H16
      real(c_double), intent(inout) :: VOLUME(*)
      real(c_double), intent(inout) :: LR(*)
      integer(c_int64_t), intent(inout) :: HANDLE
      type(*), intent(in) :: UNUSED29
      type(*), intent(in) :: UNUSED30
      type(*), intent(in) :: UNUSED31
      type(*), intent(in) :: UNUSED32
      type(*), intent(in) :: UNUSED33
      type(*), intent(in) :: UNUSED34
      type(*), intent(in) :: UNUSED35
    end subroutine crvn_cgmpdh

    subroutine crvn_ecosmo(T, ICSAC, X, N, NGRID, IDX, KCAL, CSACVL, SGA, SGB, LDSG, SGPA, &
        SGPB, WORK, LDSGP, NPAIR, IOPT, H1, H2, H3, H4, H5, H6, H7, H8, H9, H10, H11, H12, H13, &
        H14, CHARGE, GAMA, DGAMA, IERR, SWITCH, H15, H16) &
        bind(C, name="CRVN_ECOSMO")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      integer(c_int64_t), intent(in) :: ICSAC
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NGRID
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: KCAL
      real(c_double), intent(in) :: CSACVL(*)
      real(c_double), intent(in) :: SGA(*)
      real(c_double), intent(in) :: SGB(*)
      integer(c_int64_t), intent(in) :: LDSG
      real(c_double), intent(in) :: SGPA(*)
      real(c_double), intent(in) :: SGPB(*)
      real(c_double), intent(inout) :: WORK(*)
      integer(c_int64_t), intent(in) :: LDSGP
      integer(c_int64_t), intent(in) :: NPAIR
      integer(c_int64_t), intent(in) :: IOPT
      type(*), dimension(*), intent(in) :: H1
      type(*), dimension(*), intent(in) :: H2
      type(*), dimension(*), intent(in) :: H3
      type(*), dimension(*), intent(in) :: H4
      type(*), dimension(*), intent(in) :: H5
      type(*), dimension(*), intent(in) :: H6
      type(*), dimension(*), intent(in) :: H7
      type(*), dimension(*), intent(in) :: H8
      type(*), dimension(*), intent(in) :: H9
      type(*), dimension(*), intent(in) :: H10
      type(*), dimension(*), intent(in) :: H11
      type(*), dimension(*), intent(in) :: H12
      type(*), dimension(*), intent(in) :: H13
      type(*), dimension(*), intent(in) :: H14
      real(c_double), intent(in) :: CHARGE(*)
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: DGAMA(*)
      integer(c_int64_t), intent(inout) :: IERR
      real(c_double), intent(in) :: SWITCH(*)
      type(*), dimension(*), intent(in) :: H15
      type(*), dimension(*), intent(in) :: H16
    end subroutine crvn_ecosmo

    subroutine crvn_ecosm2(T, UNUSED2, X, N, UNUSED5, IDX, KCAL, UNUSED8, IOPT, CHARGE, SWITCH, &
        WORK, UNUSED13, UNUSED14, UNUSED15, UNUSED16, UNUSED17, UNUSED18, IWSW, H1, H2, H3, H4, &
        H5, H6, H7, H8, H9, H10, H11, H12, H13, H14, H15, H16, UNUSED36, IPRINT, UNUSED38, &
        UNUSED39, UNUSED40, UNUSED41, UNUSED42, UNUSED43, UNUSED44, UNUSED45, UNUSED46, &
        UNUSED47, UNUSED48, UNUSED49, UNUSED50, UNUSED51, UNUSED52, UNUSED53, UNUSED54, &
        UNUSED55, GAMA, DGAMA) &
        bind(C, name="CRVN_ECOSM2")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      type(*), intent(in) :: UNUSED2
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      type(*), intent(in) :: UNUSED5
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: KCAL
      type(*), intent(in) :: UNUSED8
      integer(c_int64_t), intent(in) :: IOPT
      real(c_double), intent(in) :: CHARGE(*)
      real(c_double), intent(in) :: SWITCH(*)
      real(c_double), intent(inout) :: WORK(*)
      type(*), intent(in) :: UNUSED13
      type(*), intent(in) :: UNUSED14
      type(*), intent(in) :: UNUSED15
      type(*), intent(in) :: UNUSED16
      type(*), intent(in) :: UNUSED17
      type(*), intent(in) :: UNUSED18
      integer(c_int64_t), intent(in) :: IWSW
      type(*), dimension(*), intent(in) :: H1
      type(*), dimension(*), intent(in) :: H2
      type(*), dimension(*), intent(in) :: H3
      type(*), dimension(*), intent(in) :: H4
      type(*), dimension(*), intent(in) :: H5
      type(*), dimension(*), intent(in) :: H6
      type(*), dimension(*), intent(in) :: H7
      type(*), dimension(*), intent(in) :: H8
      type(*), dimension(*), intent(in) :: H9
      type(*), dimension(*), intent(in) :: H10
      type(*), dimension(*), intent(in) :: H11
      type(*), dimension(*), intent(in) :: H12
      type(*), dimension(*), intent(in) :: H13
      type(*), dimension(*), intent(in) :: H14
      type(*), dimension(*), intent(in) :: H15
      type(*), dimension(*), intent(in) :: H16
      type(*), intent(in) :: UNUSED36
      integer(c_int64_t), intent(in) :: IPRINT
      type(*), intent(in) :: UNUSED38
      type(*), intent(in) :: UNUSED39
      type(*), intent(in) :: UNUSED40
      type(*), intent(in) :: UNUSED41
      type(*), intent(in) :: UNUSED42
      type(*), intent(in) :: UNUSED43
      type(*), intent(in) :: UNUSED44
      type(*), intent(in) :: UNUSED45
      type(*), intent(in) :: UNUSED46
      type(*), intent(in) :: UNUSED47
      type(*), intent(in) :: UNUSED48
      type(*), intent(in) :: UNUSED49
      type(*), intent(in) :: UNUSED50
      type(*), intent(in) :: UNUSED51
      type(*), intent(in) :: UNUSED52
      type(*), intent(in) :: UNUSED53
      type(*), intent(in) :: UNUSED54
      type(*), intent(in) :: UNUSED55
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: DGAMA(*)
    end subroutine crvn_ecosm2

    ! ---- NRTL-SAC

    subroutine crvn_gm05n(T, X, N, NROW, NCOL, IDX, IROW, ICOL, KCAL, UNUSED10, UNUSED11, GAMA, &
        GPAIR, DGAMA, DGPAIR, IOPT, XYZE, UNUSED18, UNUSED19, UNUSED20, RTOT, LNGPURE) &
        bind(C, name="CRVN_GM05N")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NROW
      integer(c_int64_t), intent(in) :: NCOL
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: IROW(*)
      integer(c_int64_t), intent(in) :: ICOL(*)
      integer(c_int64_t), intent(in) :: KCAL
      type(*), intent(in) :: UNUSED10
      type(*), intent(in) :: UNUSED11
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: GPAIR(*)
      real(c_double), intent(inout) :: DGAMA(*)
      real(c_double), intent(inout) :: DGPAIR(*)
      integer(c_int64_t), intent(in) :: IOPT(*)
      real(c_double), intent(in) :: XYZE(*)
      type(*), intent(in) :: UNUSED18
      type(*), intent(in) :: UNUSED19
      type(*), intent(in) :: UNUSED20
      real(c_double), intent(inout) :: RTOT(*)
      real(c_double), intent(inout) :: LNGPURE(*)
    end subroutine crvn_gm05n

    subroutine crvn_gm05ck(UNUSED1, N, IDX, NCX, X, XYZE, UNUSED7, UNUSED8, CHARGE, IERR, &
        XYZEFF, LBXYZE, UNUSED13, BXYZE) &
        bind(C, name="CRVN_GM05CK")
      import :: c_double, c_int64_t
      type(*), intent(in) :: UNUSED1
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: NCX
      real(c_double), intent(in) :: X(*)
      real(c_double), intent(in) :: XYZE(*)
      type(*), intent(in) :: UNUSED7
      type(*), intent(in) :: UNUSED8
      real(c_double), intent(in) :: CHARGE(*)
      integer(c_int64_t), intent(inout) :: IERR
      real(c_double), intent(inout) :: XYZEFF(*)
      integer(c_int64_t), intent(in) :: LBXYZE
      type(*), intent(in) :: UNUSED13
      real(c_double), intent(in) :: BXYZE(*)
    end subroutine crvn_gm05ck

    subroutine crvn_gm05en(T, X, N, NROW, NCOL, IDX, IROW, ICOL, KCAL, PASS10, PASS11, GAMA, &
        GPAIR, DGAMA, DGPAIR, IOPT, XYZE, WORK, UNUSED19, MWORK, RTOT, LNGPURE, CHARGE, &
        UNUSED24, PASS25, PASS26, PASS27, PASS28, PASS29, PASS30, PASS31, PASS32, PASS33, &
        PASS34, PASS35, PASS36, PASS37, PASS38, IONREF, PASS40, PASS41, IELEC, PASS43) &
        bind(C, name="CRVN_GM05EN")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NROW
      integer(c_int64_t), intent(in) :: NCOL
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: IROW(*)
      integer(c_int64_t), intent(in) :: ICOL(*)
      integer(c_int64_t), intent(in) :: KCAL
      type(*), dimension(*), intent(in) :: PASS10
      type(*), dimension(*), intent(in) :: PASS11
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: GPAIR(*)
      real(c_double), intent(inout) :: DGAMA(*)
      real(c_double), intent(inout) :: DGPAIR(*)
      integer(c_int64_t), intent(in) :: IOPT(*)
      real(c_double), intent(in) :: XYZE(*)
      real(c_double), intent(inout) :: WORK(*)
      type(*), intent(in) :: UNUSED19
      integer(c_int64_t), intent(in) :: MWORK
      real(c_double), intent(inout) :: RTOT(*)
      real(c_double), intent(inout) :: LNGPURE(*)
      real(c_double), intent(in) :: CHARGE(*)
      type(*), intent(in) :: UNUSED24
      type(*), dimension(*), intent(in) :: PASS25
      type(*), dimension(*), intent(in) :: PASS26
      type(*), dimension(*), intent(in) :: PASS27
      type(*), dimension(*), intent(in) :: PASS28
      type(*), dimension(*), intent(in) :: PASS29
      type(*), dimension(*), intent(in) :: PASS30
      type(*), dimension(*), intent(in) :: PASS31
      type(*), dimension(*), intent(in) :: PASS32
      type(*), dimension(*), intent(in) :: PASS33
      type(*), dimension(*), intent(in) :: PASS34
      type(*), dimension(*), intent(in) :: PASS35
      type(*), dimension(*), intent(in) :: PASS36
      type(*), dimension(*), intent(in) :: PASS37
      type(*), dimension(*), intent(in) :: PASS38
      integer(c_int64_t), intent(in) :: IONREF(*)
      type(*), dimension(*), intent(in) :: PASS40
      type(*), dimension(*), intent(in) :: PASS41
      integer(c_int64_t), intent(in) :: IELEC
      type(*), dimension(*), intent(in) :: PASS43
    end subroutine crvn_gm05en

    subroutine crvn_gm05e1(T, A2, X, N, NROW, NCOL, IDX, IROW, ICOL, KCAL, UNUSED11, IPRINT, &
        GAMA, GPAIR, DGAMA, DGPAIR, IOPT, XYZE, WORK, UNUSED20, MWORK, RTOT, CHARGE, IELEC, &
        ISOLUTE, GAMAP, GAMAM, GPAIRP, GPAIRM, A30, A31, A32, A33, A34, A35, A36, A37, A38, &
        A39, A40, A41, UNUSED42, A43) &
        bind(C, name="CRVN_GM05E1")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      type(*), dimension(*), intent(in) :: A2
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NROW
      integer(c_int64_t), intent(in) :: NCOL
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: IROW(*)
      integer(c_int64_t), intent(in) :: ICOL(*)
      integer(c_int64_t), intent(in) :: KCAL
      type(*), intent(in) :: UNUSED11
      integer(c_int64_t), intent(in) :: IPRINT
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: GPAIR(*)
      real(c_double), intent(inout) :: DGAMA(*)
      real(c_double), intent(inout) :: DGPAIR(*)
      integer(c_int64_t), intent(in) :: IOPT(*)
      real(c_double), intent(in) :: XYZE(*)
      real(c_double), intent(inout) :: WORK(*)
      type(*), intent(in) :: UNUSED20
      integer(c_int64_t), intent(in) :: MWORK
      real(c_double), intent(inout) :: RTOT(*)
      real(c_double), intent(in) :: CHARGE(*)
      integer(c_int64_t), intent(in) :: IELEC
      integer(c_int64_t), intent(in) :: ISOLUTE(*)
      real(c_double), intent(inout) :: GAMAP(*)
      real(c_double), intent(inout) :: GAMAM(*)
      real(c_double), intent(inout) :: GPAIRP(*)
      real(c_double), intent(inout) :: GPAIRM(*)
      type(*), dimension(*), intent(in) :: A30
      type(*), dimension(*), intent(in) :: A31
      type(*), dimension(*), intent(in) :: A32
      type(*), dimension(*), intent(in) :: A33
      type(*), dimension(*), intent(in) :: A34
      type(*), dimension(*), intent(in) :: A35
      type(*), dimension(*), intent(in) :: A36
      type(*), dimension(*), intent(in) :: A37
      type(*), dimension(*), intent(in) :: A38
      type(*), dimension(*), intent(in) :: A39
      type(*), dimension(*), intent(in) :: A40
      type(*), dimension(*), intent(in) :: A41
      type(*), intent(in) :: UNUSED42
      type(*), dimension(*), intent(in) :: A43
    end subroutine crvn_gm05e1

    subroutine crvn_gm05e2(T, A2, X, N, NROW, NCOL, IDX, IROW, ICOL, KCAL, UNUSED11, IPRINT, &
        GAMA, GPAIR, DGAMA, DGPAIR, IOPT, XYZE, WORK, UNUSED20, MWORK, RTOT, CHARGE, IELEC, &
        ISOLUTE, GAMAP, GAMAM, GPAIRP, GPAIRM, A30, A31, A32, A33, A34, A35, A36, A37, A38, &
        A39, A40, A41, UNUSED42, A43) &
        bind(C, name="CRVN_GM05E2")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      type(*), dimension(*), intent(in) :: A2
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NROW
      integer(c_int64_t), intent(in) :: NCOL
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: IROW(*)
      integer(c_int64_t), intent(in) :: ICOL(*)
      integer(c_int64_t), intent(in) :: KCAL
      type(*), intent(in) :: UNUSED11
      integer(c_int64_t), intent(in) :: IPRINT
      real(c_double), intent(inout) :: GAMA(*)
      real(c_double), intent(inout) :: GPAIR(*)
      real(c_double), intent(inout) :: DGAMA(*)
      real(c_double), intent(inout) :: DGPAIR(*)
      integer(c_int64_t), intent(in) :: IOPT(*)
      real(c_double), intent(in) :: XYZE(*)
      real(c_double), intent(inout) :: WORK(*)
      type(*), intent(in) :: UNUSED20
      integer(c_int64_t), intent(in) :: MWORK
      real(c_double), intent(inout) :: RTOT(*)
      real(c_double), intent(in) :: CHARGE(*)
      integer(c_int64_t), intent(in) :: IELEC
      integer(c_int64_t), intent(in) :: ISOLUTE(*)
      real(c_double), intent(inout) :: GAMAP(*)
      real(c_double), intent(inout) :: GAMAM(*)
      real(c_double), intent(inout) :: GPAIRP(*)
      real(c_double), intent(inout) :: GPAIRM(*)
      type(*), dimension(*), intent(in) :: A30
      type(*), dimension(*), intent(in) :: A31
      type(*), dimension(*), intent(in) :: A32
      type(*), dimension(*), intent(in) :: A33
      type(*), dimension(*), intent(in) :: A34
      type(*), dimension(*), intent(in) :: A35
      type(*), dimension(*), intent(in) :: A36
      type(*), dimension(*), intent(in) :: A37
      type(*), dimension(*), intent(in) :: A38
      type(*), dimension(*), intent(in) :: A39
      type(*), dimension(*), intent(in) :: A40
      type(*), dimension(*), intent(in) :: A41
      type(*), intent(in) :: UNUSED42
      type(*), dimension(*), intent(in) :: A43
    end subroutine crvn_gm05e2

    ! ---- Chien-Null

    subroutine crvn_gm24(T, X, N, NROW, NCOL, IDX, IROW, ICOL, CNWORK, KCAL, UNUSED11, &
        UNUSED12, GAMA, UNUSED14, GPAIR, UNUSED16, IDS, ICHNUL, CNPAR6, NRTLPAR, CNRS, CNPAR3, &
        CNPAR4, DELTA, UNUSED25, VMOL) &
        bind(C, name="CRVN_GM24")
      import :: c_double, c_int64_t
      real(c_double), intent(in) :: T
      real(c_double), intent(in) :: X(*)
      integer(c_int64_t), intent(in) :: N
      integer(c_int64_t), intent(in) :: NROW
      integer(c_int64_t), intent(in) :: NCOL
      integer(c_int64_t), intent(in) :: IDX(*)
      integer(c_int64_t), intent(in) :: IROW(*)
      integer(c_int64_t), intent(in) :: ICOL(*)
      real(c_double), intent(inout) :: CNWORK(*)
      integer(c_int64_t), intent(in) :: KCAL
      type(*), intent(in) :: UNUSED11
      type(*), intent(in) :: UNUSED12
      real(c_double), intent(inout) :: GAMA(*)
      type(*), intent(inout) :: UNUSED14
      real(c_double), intent(inout) :: GPAIR(*)
      type(*), intent(inout) :: UNUSED16
      integer(c_int64_t), intent(in) :: IDS(*)
      real(c_double), intent(inout) :: ICHNUL(*)
      real(c_double), intent(in) :: CNPAR6(*)
      real(c_double), intent(in) :: NRTLPAR(*)
      real(c_double), intent(in) :: CNRS(*)
      real(c_double), intent(in) :: CNPAR3(*)
      real(c_double), intent(in) :: CNPAR4(*)
      real(c_double), intent(in) :: DELTA(*)
      type(*), intent(in) :: UNUSED25
      real(c_double), intent(in) :: VMOL(*)
    end subroutine crvn_gm24

    ! ---- Option check

    subroutine crvn_chkopt(IFORM, IERR, MODEL, UNUSED4) &
        bind(C, name="CRVN_CHKOPT")
      import :: c_int64_t
      integer(c_int64_t), intent(in) :: IFORM
      integer(c_int64_t), intent(inout) :: IERR
      integer(c_int64_t), intent(in) :: MODEL
      type(*), intent(in) :: UNUSED4
    end subroutine crvn_chkopt

  end interface
end module corvane

! The reference host (libcorvane_host): its state set-up for standalone programs, the
! routines that take and return plain values. Integer and real arguments are passed by value
! here, as the C API takes them.
module corvane_reference_host
  use, intrinsic :: iso_c_binding, only: c_double, c_int64_t, c_int, c_char, c_ptr
  implicit none
  private
  public :: corvane_host_reset, corvane_host_ncc, corvane_host_set_missing_marker, &
      corvane_host_missing_marker, corvane_host_set_large_threshold, &
      corvane_host_large_threshold, corvane_host_set_diagnostic_level, &
      corvane_host_set_gate_words, corvane_host_set_units, corvane_host_set_delimiter, &
      corvane_host_set_gas_constant, corvane_host_set_word, corvane_host_word, &
      corvane_host_set_real, corvane_host_real, corvane_host_pack_id, &
      corvane_host_work_alloc, corvane_host_set_work_real, corvane_host_work_real, &
      corvane_host_set_work_int, corvane_host_work_int, corvane_host_set_locate, &
      corvane_host_set_gate_policy, corvane_host_gate_count, corvane_host_printed_count, &
      corvane_host_print_call_count, corvane_host_set_print_echo, &
      corvane_host_clear_records, corvane_host_set_liquid_volume, &
      corvane_host_set_gamma_basis, corvane_host_set_water, corvane_host_set_dielectric
  ! Host contexts: a host state per thread (type(c_ptr); c_null_ptr is the process-wide one).
  public :: corvane_host_context_create, corvane_host_context_destroy, corvane_host_bind, &
      corvane_host_bound
  ! Gate policies of corvane_host_set_gate_policy.
  integer(c_int), parameter, public :: CORVANE_GATE_DEFAULT = 0, CORVANE_GATE_ALWAYS = 1, &
      CORVANE_GATE_NEVER = 2

  interface
    subroutine corvane_host_reset(ncc) bind(C, name="corvane_host_reset")
      import :: c_int64_t
      integer(c_int64_t), value :: ncc
    end subroutine corvane_host_reset
    integer(c_int64_t) function corvane_host_ncc() bind(C, name="corvane_host_ncc")
      import :: c_int64_t
    end function corvane_host_ncc
    subroutine corvane_host_set_missing_marker(value) &
        bind(C, name="corvane_host_set_missing_marker")
      import :: c_double
      real(c_double), value :: value
    end subroutine corvane_host_set_missing_marker
    real(c_double) function corvane_host_missing_marker() &
        bind(C, name="corvane_host_missing_marker")
      import :: c_double
    end function corvane_host_missing_marker
    subroutine corvane_host_set_large_threshold(value) &
        bind(C, name="corvane_host_set_large_threshold")
      import :: c_double
      real(c_double), value :: value
    end subroutine corvane_host_set_large_threshold
    real(c_double) function corvane_host_large_threshold() &
        bind(C, name="corvane_host_large_threshold")
      import :: c_double
    end function corvane_host_large_threshold
    subroutine corvane_host_set_diagnostic_level(level) &
        bind(C, name="corvane_host_set_diagnostic_level")
      import :: c_int64_t
      integer(c_int64_t), value :: level
    end subroutine corvane_host_set_diagnostic_level
    subroutine corvane_host_set_gate_words(model_word, check_word) &
        bind(C, name="corvane_host_set_gate_words")
      import :: c_int64_t
      integer(c_int64_t), value :: model_word, check_word
    end subroutine corvane_host_set_gate_words
    subroutine corvane_host_set_units(print_block_unit, global_unit) &
        bind(C, name="corvane_host_set_units")
      import :: c_int64_t
      integer(c_int64_t), value :: print_block_unit, global_unit
    end subroutine corvane_host_set_units
    subroutine corvane_host_set_delimiter(c) bind(C, name="corvane_host_set_delimiter")
      import :: c_char
      character(kind=c_char), value :: c
    end subroutine corvane_host_set_delimiter
    subroutine corvane_host_set_gas_constant(r) bind(C, name="corvane_host_set_gas_constant")
      import :: c_double
      real(c_double), value :: r
    end subroutine corvane_host_set_gas_constant
    ! which: 'P' print block, 'I' global integers, 'R' global reals, 'S' error state,
    ! 'C' component block, 'W' property work, 'T' property table, '1' and '4' offset
    ! tables, 'G' property globals; element numbers from 1.
    subroutine corvane_host_set_word(which, element, value) &
        bind(C, name="corvane_host_set_word")
      import :: c_char, c_int64_t
      character(kind=c_char), value :: which
      integer(c_int64_t), value :: element, value
    end subroutine corvane_host_set_word
    integer(c_int64_t) function corvane_host_word(which, element) &
        bind(C, name="corvane_host_word")
      import :: c_char, c_int64_t
      character(kind=c_char), value :: which
      integer(c_int64_t), value :: element
    end function corvane_host_word
    subroutine corvane_host_set_real(which, element, value) &
        bind(C, name="corvane_host_set_real")
      import :: c_char, c_int64_t, c_double
      character(kind=c_char), value :: which
      integer(c_int64_t), value :: element
      real(c_double), value :: value
    end subroutine corvane_host_set_real
    real(c_double) function corvane_host_real(which, element) bind(C, name="corvane_host_real")
      import :: c_char, c_int64_t, c_double
      character(kind=c_char), value :: which
      integer(c_int64_t), value :: element
    end function corvane_host_real
    ! name: up to 8 characters followed by c_null_char; out: the two identifier words.
    subroutine corvane_host_pack_id(name, out) bind(C, name="corvane_host_pack_id")
      import :: c_char, c_int64_t
      character(kind=c_char), intent(in) :: name(*)
      integer(c_int64_t), intent(out) :: out(2)
    end subroutine corvane_host_pack_id
    integer(c_int64_t) function corvane_host_work_alloc(n) &
        bind(C, name="corvane_host_work_alloc")
      import :: c_int64_t
      integer(c_int64_t), value :: n
    end function corvane_host_work_alloc
    subroutine corvane_host_set_work_real(position, value) &
        bind(C, name="corvane_host_set_work_real")
      import :: c_int64_t, c_double
      integer(c_int64_t), value :: position
      real(c_double), value :: value
    end subroutine corvane_host_set_work_real
    real(c_double) function corvane_host_work_real(position) &
        bind(C, name="corvane_host_work_real")
      import :: c_int64_t, c_double
      integer(c_int64_t), value :: position
    end function corvane_host_work_real
    subroutine corvane_host_set_work_int(position, value) &
        bind(C, name="corvane_host_set_work_int")
      import :: c_int64_t
      integer(c_int64_t), value :: position, value
    end subroutine corvane_host_set_work_int
    integer(c_int64_t) function corvane_host_work_int(position) &
        bind(C, name="corvane_host_work_int")
      import :: c_int64_t
      integer(c_int64_t), value :: position
    end function corvane_host_work_int
    subroutine corvane_host_set_locate(key, position) bind(C, name="corvane_host_set_locate")
      import :: c_int64_t
      integer(c_int64_t), value :: key, position
    end subroutine corvane_host_set_locate
    subroutine corvane_host_set_gate_policy(policy) bind(C, name="corvane_host_set_gate_policy")
      import :: c_int
      integer(c_int), value :: policy
    end subroutine corvane_host_set_gate_policy
    integer(c_int64_t) function corvane_host_gate_count() bind(C, name="corvane_host_gate_count")
      import :: c_int64_t
    end function corvane_host_gate_count
    integer(c_int64_t) function corvane_host_printed_count() &
        bind(C, name="corvane_host_printed_count")
      import :: c_int64_t
    end function corvane_host_printed_count
    integer(c_int64_t) function corvane_host_print_call_count() &
        bind(C, name="corvane_host_print_call_count")
      import :: c_int64_t
    end function corvane_host_print_call_count
    subroutine corvane_host_set_print_echo(on) bind(C, name="corvane_host_set_print_echo")
      import :: c_int
      integer(c_int), value :: on
    end subroutine corvane_host_set_print_echo
    subroutine corvane_host_clear_records() bind(C, name="corvane_host_clear_records")
    end subroutine corvane_host_clear_records
    ! DIPPR equation 105 for global component c; returns 0 when nothing was set.
    integer(c_int) function corvane_host_set_liquid_volume(c, a, b, c_k, d) &
        bind(C, name="corvane_host_set_liquid_volume")
      import :: c_int, c_int64_t, c_double
      integer(c_int64_t), value :: c
      real(c_double), value :: a, b, c_k, d
    end function corvane_host_set_liquid_volume
    subroutine corvane_host_set_gamma_basis(code) bind(C, name="corvane_host_set_gamma_basis")
      import :: c_int64_t
      integer(c_int64_t), value :: code
    end subroutine corvane_host_set_gamma_basis
    ! Water is global component c (0: none); returns 0 when c is outside 0..NCC.
    integer(c_int) function corvane_host_set_water(c) bind(C, name="corvane_host_set_water")
      import :: c_int, c_int64_t
      integer(c_int64_t), value :: c
    end function corvane_host_set_water
    ! Dielectric constant of global component c: eps(T) = a + b (1/T - 1/c_ref).
    integer(c_int) function corvane_host_set_dielectric(c, a, b, c_ref) &
        bind(C, name="corvane_host_set_dielectric")
      import :: c_int, c_int64_t, c_double
      integer(c_int64_t), value :: c
      real(c_double), value :: a, b, c_ref
    end function corvane_host_set_dielectric
    type(c_ptr) function corvane_host_context_create() &
        bind(C, name="corvane_host_context_create")
      import :: c_ptr
    end function corvane_host_context_create
    subroutine corvane_host_context_destroy(context) &
        bind(C, name="corvane_host_context_destroy")
      import :: c_ptr
      type(c_ptr), value :: context
    end subroutine corvane_host_context_destroy
    type(c_ptr) function corvane_host_bind(context) bind(C, name="corvane_host_bind")
      import :: c_ptr
      type(c_ptr), value :: context
    end function corvane_host_bind
    type(c_ptr) function corvane_host_bound() bind(C, name="corvane_host_bound")
      import :: c_ptr
    end function corvane_host_bound
  end interface
end module corvane_reference_host
